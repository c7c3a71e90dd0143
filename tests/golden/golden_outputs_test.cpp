// The column command's outputs, byte for byte: the drawing and the saved workbook of the
// sample building and of a building generated from it, each against the SHA-256 stored in
// references.txt. A change that means to alter them regenerates the references with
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

#include "examples/generated_building.h"
#include "platform/sheet/archive.h"
#include "tests/support/drive_runner.h"

namespace fs = std::filesystem;

namespace {

const fs::path kReferences = fs::path(ZENDAVO_SOURCE_DIR) / "tests/golden/references.txt";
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
  out << "# SHA-256 of the column command's outputs; see golden_outputs_test.cpp.\n";
  for (const auto& [name, hash] : hashes) out << name << ' ' << hash << '\n';
}

// Runs the column command on `cells` and gives the hashes of the drawing and the workbook.
std::map<std::string, std::string> outputsOf(const std::string& name, const fs::path& cells,
                                             const DriveFolder& folder) {
  const DriveRun run = folder.driveOn(cells, {"--save-drawing", name + ".dxf", "--save-workbook",
                                              name + ".xlsm", "menu:File/column"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(linesWith(run.log, "\"failure\"").empty()) << name;
  return {{name + ".dxf", sha256(fileContents(folder.path() / (name + ".dxf")))},
          {name + ".xlsm", sha256(workbookContents(folder.path() / (name + ".xlsm")))}};
}

TEST(GoldenOutputsTest, ColumnCommandWritesTheReferenceDrawingsAndWorkbooks) {
  DriveFolder folder;
  const fs::path generated =
      folder.write("generated-building.cells",
                   generatedBuilding(fileContents(kSampleBuilding), kGeneratedColumns));
  std::map<std::string, std::string> hashes = outputsOf("sample-building", kSampleBuilding, folder);
  hashes.merge(outputsOf("generated-building", generated, folder));

  if (std::getenv("ZENDAVO_GOLDEN_UPDATE")) {
    writeReferences(hashes);
    GTEST_SKIP() << "references written to " << kReferences;
  }
  const std::map<std::string, std::string> references = readReferences();
  for (const auto& [name, hash] : hashes) {
    EXPECT_EQ(hash, references.count(name) ? references.at(name) : "none") << name;
  }
}

}  // namespace
