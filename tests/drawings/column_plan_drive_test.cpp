#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <string>

#include "tests/driver/drive_runner.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;

namespace {

// What ezdxf finds in a drawing: its audit errors, entities by type and layer, texts by layer.
QJsonObject readBack(const std::filesystem::path& dxf) {
  const std::string command = "/usr/bin/python3 " ZENDAVO_SOURCE_DIR
                              "/tests/drawings/dxf_tool.py audit '" +
                              dxf.string() + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

std::vector<std::string> textsOn(const QJsonObject& drawing, const char* layer) {
  std::vector<std::string> texts;
  for (const auto& text : drawing["texts"].toObject()[layer].toArray()) {
    texts.push_back(text.toString().toStdString());
  }
  return texts;
}

TEST(ColumnPlanDriveTest, SampleBuildingPlanIsWrittenAsADrawingThatEzdxfAuditsClean) {
  DriveFolder folder;
  const DriveRun run =
      folder.drive({"--workbook", ZENDAVO_SOURCE_DIR "/examples/sample-building.cells",
                    "--save-drawing", "plan.dxf", "menu:File/column"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(linesWith(run.log, "\"failure\""), IsEmpty());
  EXPECT_THAT(linesWith(run.log, "Zendavo! "),
              ElementsAre(R"({"event":"prompt","text":" Zendavo! "})"));

  const QJsonObject drawing = readBack(folder.path() / "plan.dxf");
  ASSERT_FALSE(drawing.isEmpty()) << "ezdxf could not read the drawing";
  EXPECT_EQ(drawing["errors"].toInt(-1), 0);
  // Four vertical and three horizontal grid lines with their bubbles; nine filled columns.
  const QJsonObject entities = drawing["entities"].toObject();
  EXPECT_EQ(entities["LWPOLYLINE@801"].toInt(), 7);
  EXPECT_EQ(entities["CIRCLE@802"].toInt(), 7);
  EXPECT_GE(entities["LWPOLYLINE@803"].toInt(), 9);
  EXPECT_THAT(textsOn(drawing, "715"), IsSupersetOf({"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8",
                                                     "C9", "C10", "C11", "C12"}));
  EXPECT_THAT(textsOn(drawing, "717"), IsSupersetOf({"column plan"}));
  EXPECT_THAT(textsOn(drawing, "804"), ElementsAre("Scale  1:100"));
}

}  // namespace
