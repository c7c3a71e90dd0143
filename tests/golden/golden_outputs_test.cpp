// The column command's outputs: the drawing and the saved workbook of the sample building and
// of a building generated from it. Each drawing is compared line by line with its reference
// beside this file (tests/golden/NAME.dxf), a mismatch showing the first lines that differ;
// each workbook with the SHA-256 stored in references.txt. A change that means to alter them
// regenerates the references with
//   ZENDAVO_GOLDEN_UPDATE=1 ctest --test-dir build -R GoldenOutputs
// and shows the difference it meant in the same commit. The saved workbook is compared
// part by part (name and inflated contents), since its zip entries carry the time of saving.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "examples/generated_building.h"
#include "platform/sheet/archive.h"
#include "tests/support/drive_runner.h"

namespace fs = std::filesystem;

namespace {

const fs::path kGolden = fs::path(ZENDAVO_SOURCE_DIR) / "tests/golden";
const fs::path kReferences = kGolden / "references.txt";
constexpr int kGeneratedColumns = 200;

std::string sha256(const std::string& bytes) {
  return QCryptographicHash::hash(
             QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
             QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

std::string workbookContents(const fs::path& file) {
  const platform::sheet::Archive archive(fileContents(file), file.string());
  std::string contents;
  for (const std::string& part : archive.parts()) {
    const std::string bytes = archive.read(part);
    contents += part + '\0' + std::to_string(bytes.size()) + '\0' + bytes;
  }
  return contents;
}

std::map<std::string, std::string> readReferences() {
  std::map<std::string, std::string> references;
  std::ifstream in(kReferences);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, hash;
    words >> name >> hash;
    references[name] = hash;
  }
  return references;
}

void writeReferences(const std::map<std::string, std::string>& hashes) {
  std::ofstream out(kReferences);
  out << "# SHA-256 of the column command's saved workbooks; see golden_outputs_test.cpp.\n";
  for (const auto& [name, hash] : hashes) out << name << ' ' << hash << '\n';
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Empty when `actual` has the lines of `expected`; else the first lines that differ, numbered.
std::string firstDifferences(const std::string& expected, const std::string& actual) {
  constexpr size_t kShown = 8;
  const std::vector<std::string> want = linesOf(expected), got = linesOf(actual);
  size_t first = 0;
  while (first < want.size() && first < got.size() && want[first] == got[first]) ++first;
  if (first == want.size() && first == got.size()) return {};
  std::ostringstream shown;
  shown << "expected " << want.size() << " lines, got " << got.size() << "; from line " << first + 1
        << ":\n";
  for (size_t i = first; i < first + kShown && (i < want.size() || i < got.size()); ++i) {
    shown << "  " << i + 1 << " expected: " << (i < want.size() ? want[i] : "(none)") << "\n";
    shown << "  " << i + 1 << " got:      " << (i < got.size() ? got[i] : "(none)") << "\n";
  }
  return shown.str();
}

struct Outputs {
  std::map<std::string, std::string> drawings;  // by file name, the DXF text
  std::map<std::string, std::string> workbookHashes;
};

// Runs the column command on `cells` and adds its drawing and its workbook's hash.
void addOutputsOf(Outputs& outputs, const std::string& name, const fs::path& cells,
                  const DriveFolder& folder) {
  const DriveRun run = folder.driveOn(cells, {"--save-drawing", name + ".dxf", "--save-workbook",
                                              name + ".xlsm", "menu:File/column"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(linesWith(run.log, "\"failure\"").empty()) << name;
  outputs.drawings[name + ".dxf"] = fileContents(folder.path() / (name + ".dxf"));
  outputs.workbookHashes[name + ".xlsm"] =
      sha256(workbookContents(folder.path() / (name + ".xlsm")));
}

TEST(GoldenOutputsTest, ColumnCommandWritesTheReferenceDrawingsAndWorkbooks) {
  DriveFolder folder;
  const fs::path generated =
      folder.write("generated-building.cells",
                   generatedBuilding(fileContents(kSampleBuilding), kGeneratedColumns));
  Outputs outputs;
  addOutputsOf(outputs, "sample-building", kSampleBuilding, folder);
  addOutputsOf(outputs, "generated-building", generated, folder);

  if (std::getenv("ZENDAVO_GOLDEN_UPDATE")) {
    for (const auto& [name, text] : outputs.drawings)
      std::ofstream(kGolden / name, std::ios::binary) << text;
    writeReferences(outputs.workbookHashes);
    GTEST_SKIP() << "references written to " << kGolden;
  }
  for (const auto& [name, text] : outputs.drawings) {
    const fs::path reference = kGolden / name;
    ASSERT_TRUE(fs::exists(reference)) << reference;
    const std::string differences = firstDifferences(fileContents(reference), text);
    EXPECT_TRUE(differences.empty())
        << name << " differs from " << reference << ": " << differences;
  }
  const std::map<std::string, std::string> references = readReferences();
  for (const auto& [name, hash] : outputs.workbookHashes) {
    EXPECT_EQ(hash, references.count(name) ? references.at(name) : "none") << name;
  }
}

}  // namespace
