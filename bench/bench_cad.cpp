// Times the CAD stand-in on a drawing of 100,000 entities: adding them through the
// automation members (the journal off, as the program runs) and writing the drawing as DXF;
// the writing is judged in interleaved pairs (see pairs.h) against saving the same bytes,
// prepared beforehand, to the same kind of file in the same way (at most 3 times).
// bench_cad.py builds and saves the same entities with ezdxf in the same run and prints
// those ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench/pairs.h"
#include "drawings/drawings.h"
#include "platform/cad/cad.h"
#include "platform/runtime/file_saving.h"

namespace {

using namespace platform::cad;

constexpr int kEntities = 100'000;
constexpr double kWriteLimit = 3;  // times the time to write the same bytes
constexpr int kRepetitions = 9;

const Release kRelease{"bench", "{bench-class}", "{bench-interface}"};

// Entity i of the mix, in a group of 20: ten tie-like polylines with a width and an
// arc, five texts, two circles, two aligned dimensions and a box.
void addEntity(ModelSpace& space, int i) {
  const double x = (i % 1000) * 2.0, y = (i / 1000) * 2.0;
  const int kind = i % 20;
  if (kind < 10) {
    const double xy[] = {x, y, x + 1, y, x + 1, y + 1.5, x, y + 1.5};
    Polyline& p = space.addLightWeightPolyline(xy);
    p.setClosed(true);
    p.setLayer("711");
    p.setWidth(0, 0.01, 0.02);
    p.setBulge(1, 0.4);
  } else if (kind < 15) {
    Text& t = space.addText("%%c12-" + std::to_string(i), {x, y + 0.2, 0}, 0.18);
    t.setLayer("715");
    t.setStyleName("413");
  } else if (kind < 17) {
    space.addCircle({x + 0.5, y + 0.5, 0}, 0.25).setLayer("719");
  } else if (kind < 19) {
    Dimension& d = space.addDimAligned({x, y, 0}, {x + 1, y, 0}, {x + 0.5, y - 0.3, 0});
    d.setLayer("803");
    d.setStyleName("913");
  } else {
    space.addBox({x + 0.5, y + 0.5, 1}, 0.4, 0.6, 2);
  }
}

Document& buildDrawing() {
  Application::reset();
  Document& drawing =
      Application::install(kRelease, Document::fromTemplate(drawings::drawingTemplate()))
          .activeDocument();
  ModelSpace& space = drawing.modelSpace();
  for (int i = 0; i < kEntities; ++i) addEntity(space, i);
  return drawing;
}

std::filesystem::path outputFile() {
  return std::filesystem::temp_directory_path() / "zendavo-bench-cad.dxf";
}

void BM_WriteDxf(benchmark::State& state) {
  const Document& drawing = buildDrawing();
  for (auto _ : state) drawing.writeDxf(outputFile());
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_WriteDxf)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// The drawing's DXF bytes, prepared beforehand.
std::string drawingBytes() {
  std::ostringstream rendered;
  buildDrawing().writeDxf(rendered);
  return rendered.str();
}

// Saves `bytes` to the same file as Document::writeDxf saves it (written beside it, flushed to
// the disk, renamed over it), handed on in pieces of 1 MiB as the writer hands on its buffer.
void saveSameBytes(const std::string& bytes) {
  platform::SaveRules rules;
  rules.temporaryMark = ".partial";
  const auto writeBytes = [&](std::ostream& out) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
      out.write(bytes.data() + at,
                static_cast<std::streamsize>(std::min(kPiece, bytes.size() - at)));
    }
  };
  platform::saveFile(outputFile(), writeBytes, rules);
}

void BM_AddAndWriteDxf(benchmark::State& state) {
  for (auto _ : state) buildDrawing().writeDxf(outputFile());
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_AddAndWriteDxf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // bench_cad.py asks for the benchmarks alone.
  const bool judging = argc == 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!judging) return 0;
  const std::string bytes = drawingBytes();
  const Document& drawing = buildDrawing();
  const bench::Ratio write =
      bench::pairedRatio([&] { drawing.writeDxf(outputFile()); }, [&] { saveSameBytes(bytes); });
  return bench::judged("DXF write / writing the same bytes", write, kWriteLimit) ? 0 : 1;
}
