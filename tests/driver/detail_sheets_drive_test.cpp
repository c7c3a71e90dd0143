#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/drive_runner.h"

// The column detail sheets drawn by the column command, read back from the CAD journal.
namespace {

using Cells = std::map<std::string, std::string>;

// One column (row 2, mark 7) of one storey of section C3, 30 by 40 cm, 20 mm bars and
// 10 mm ties, at 1:100: its top at -5, a joint band 0.5 m deep, a clear height of 2.7 m,
// so the foot of the clear column is at -8.2. The code sets the spacing to 15.
const Cells kColumn = {
    {"13!AP15", "\"v9\""}, {"13!S1", "1"},     {"13!AO2", "\"7\""}, {"13!T2", "\"C3\""},
    {"13!AU15", "100"},    {"13!AQ3", "3.2"},  {"13!AR3", "0"},     {"13!AQ4", "40"},
    {"13!AQ9", "0.5"},     {"13!AQ16", "2.7"}, {"13!AQ12", "3.2"},  {"13!AR12", "0"},
    {"13!AS8", "10"},      {"13!JH2", "20"},   {"13!HL2", "2"},     {"13!IB2", "10"},
    {"13!AY8", "40"},      {"13!BE14", "50"},  {"13!BC15", "1"},    {"13!BE15", "1"},
    {"14!H11", "100"},     {"14!D33", "0.11"}, {"6!S1", "1"},       {"6!S2", "\"C3\""},
    {"6!P2", "20"},        {"6!Q2", "20"},     {"6!X2", "8"},       {"6!AC2", "0.3"},
    {"6!AD2", "0.4"},
};

// What the drawing holds: two-vertex lines by layer (as their vertex lists) and every text.
struct Drawing {
  std::map<std::string, std::vector<std::vector<double>>> lines;
  std::vector<std::string> texts;

  // The heights of the ticks of one tie each, top down.
  std::vector<double> ticks() const {
    std::vector<double> ys;
    if (auto found = lines.find("714"); found != lines.end()) {
      for (const auto& xy : found->second) ys.push_back(xy[1]);
    }
    std::sort(ys.rbegin(), ys.rend());
    return ys;
  }
  bool shows(const std::string& text) const {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};

std::vector<double> numbers(const std::string& list) {
  std::vector<double> out;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) out.push_back(std::stod(item));
  return out;
}

std::string unescaped(const std::string& json) {
  std::string out;
  for (size_t i = 0; i < json.size(); ++i) {
    if (json[i] == '\\' && i + 1 < json.size()) ++i;
    out += json[i];
  }
  return out;
}

Drawing readJournal(const std::filesystem::path& journal) {
  static const std::regex polyline(
      R"re("member":"AddLightWeightPolyline","arguments":\[\[([^\]]*)\]\],"result":(\d+))re");
  static const std::regex layer(R"re("entity":(\d+),"member":"Layer","arguments":\["(\d+)"\])re");
  static const std::regex text(R"re("member":"AddText","arguments":\["((?:[^"\\]|\\.)*)")re");
  std::map<std::string, std::vector<double>> vertices;
  Drawing drawing;
  std::ifstream in(journal);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, polyline)) {
      vertices[m[2]] = numbers(m[1]);
    } else if (std::regex_search(line, m, layer)) {
      auto found = vertices.find(m[1]);
      if (found != vertices.end() && found->second.size() == 4) {
        drawing.lines[m[2]].push_back(found->second);
      }
    } else if (std::regex_search(line, m, text)) {
      drawing.texts.push_back(unescaped(m[1]));
    }
  }
  return drawing;
}

class DetailSheetsDrive : public ::testing::Test {
 protected:
  Drawing drawColumn(const Cells& changes) {
    Cells cells = kColumn;
    for (const auto& [cell, value] : changes) cells[cell] = value;
    std::string workbook;
    for (const auto& [cell, value] : cells) {
      if (!value.empty()) workbook += cell + " = " + value + "\n";
    }
    const auto journal = folder.path() / "journal.jsonl";
    const DriveRun run =
        folder.driveOn(CellsText{workbook}, {"--journal", journal.string(), "menu:File/column"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(linesWith(run.log, R"("event":"failure")").empty());
    return readJournal(journal);
  }

  DriveFolder folder;
};

TEST_F(DetailSheetsDrive, TheFoundationCoverIsTypedInMillimetres) {
  // 40 cm of starter-bar leg and 50 mm of cover: the footing lies 45 cm below the foot.
  const Drawing drawing = drawColumn({});
  const auto& outlines = drawing.lines.at("711");
  const auto footing = std::min_element(outlines.begin(), outlines.end(),
                                        [](const auto& a, const auto& b) { return a[1] < b[1]; });
  EXPECT_EQ(*footing, (std::vector<double>{0, -8.65, 1.4, -8.65}));
}

TEST_F(DetailSheetsDrive, TieSpacingsAreNeverZero) {
  struct Case {
    const char* name;
    Cells cells;
    const char* callout;  // the one that shows the spacing kept
  };
  const std::vector<Case> cases = {
      {"a rounding step above the spacing", {{"13!AT17", "1"}, {"13!AV17", "20"}}, "4%%c10@15"},
      {"an override switched on without its spacing", {{"13!AQ8", "1"}}, "4%%c10@15"},
      // The code asks for 3 joint ties at 16.7; the workbook's count of 2 is the smaller.
      {"joint ties continued without a workbook spacing",
       {{"13!AZ17", "1"}, {"13!IB2", ""}},
       "3%%c10@16.7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawing drawing = drawColumn(c.cells);
    EXPECT_TRUE(drawing.shows(c.callout));
    const std::vector<double> ticks = drawing.ticks();
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(std::adjacent_find(ticks.begin(), ticks.end()), ticks.end())
        << "two ties stacked on one another";
  }
}

}  // namespace
