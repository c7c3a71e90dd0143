/*
 * Shows, in message boxes, which column sections the workbook's check sheet marks as failing. Two
 * clickable labels run the same report on different cells: each Report names a count cell, a flag
 * cell for each zone and the columns to look through. The count decides whether there is anything
 * to ask; on Yes, reportZone goes through the critical zone and then the middle one. Nothing is
 * calculated or written to the sheet here, since its cells already hold the results.
 */
#include <string>
#include <string_view>

#include "links/links.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "settings/boxes.h"
#include "settings/dialogs.h"
#include "workbook/design_workbook.h"

// Form8: reports the Av/s check of the column ties that the workbook works out, once with
// the user's spacings and once with the code's.
namespace settings::dialogs {

namespace {

namespace ui = platform::ui;
using ui::Kind;

constexpr std::string_view kDuctileWarning =
    "ehtemalan element type sotoon haye shoma dar ETABS dar halate DUCTILE mibashad , dar in "
    "halat AV/S  besyar bishtar mishavad";
constexpr std::string_view kBeforeStorey = " tabaqe  ";
constexpr std::string_view kBeforeSection = " section ";
constexpr std::string_view kCriticalZonePasses =
    "tamamiye maqate az nazar Av/s dar nahiyeye bohrani javab go hastand";
constexpr std::string_view kMiddleZonePasses =
    "tamamiye maqate az nazar Av/s dar nahiyeye miyani javab go hastand";
constexpr std::string_view kAllPass =
    "tamamiye maqate az nazar Av/s dar nahiyeye bohrani va miyani javab go hastand";

// A row or flag that holds this fails the check.
constexpr double kFails = 66;
// Above this many failing sections the column elements are likely ductile in the model.
constexpr double kDuctileCount = 15;
// Both ends are included, so 647 rows are read when a zone's flag is set.
constexpr long kFirstRow = 3;
constexpr long kLastRow = 649;

// One zone's cells and messages. The flag cell is tested first, and the two check columns are read
// only when it holds the failing number.
struct Zone {
  std::string_view flag;
  std::string_view checks[2];  // column letters; either at 66 makes the row fail
  std::string_view rowText;    // after the section
  std::string_view passes;
  std::string_view summary;  // Label2's text after a failing row; empty: not written
};

// The count cell holds the number of failing sections; the question is joined directly to that
// number, hence its leading space.
struct Report {
  std::string_view count;
  std::string_view question;
  Zone critical;
  Zone middle;
};

const Report kUserSpacings = {
    "af7",
    " section as nazare AV/s  javab nadade ast, agar mikhahid name tamame maqate be shoma "
    "namayesh dade shavad bar roye YES click konid ",
    {"ae3",
     {"x", "y"},
     " as nazare Av/s dar nahiye bohrani javab nadade ast , ya fasele khamoot ha ra kam konid ya "
     "az shomare khamoote bozorgtar estefade konid ",
     kCriticalZonePasses,
     {}},
    {"af3",
     {"ac", "ad"},
     " as nazare Av/s dar nahiye miyani javab nadade ast , ya fasele khamoot ha ra kam konid ya "
     "az shomare khamoote bozorgtar estefade konid ",
     kMiddleZonePasses,
     {}},
};

// The same check for the code's spacings, in columns of its own. Both zones have a summary, so
// Label2 ends with the middle zone's text when rows fail in both.
const Report kCodeSpacings = {
    "au7",
    " section as nazare AV/s javab nadade ast, agar mikhahid name tamame maqate be shoma "
    "namayesh dade shavad bar roye YES click konid ",
    {"at3",
     {"am", "an"},
     " as nazare Av/s dar nahiye bohrani ba fasele haye aiin name javab nadade ast , ya fasele "
     "khamoot ha ra kam konid ya az shomare khamoote bozorgtar estefade konid ",
     kCriticalZonePasses,
     "barkhi az maqate as  nazare Av/s dar nahiye bohrani ba fasele haye aiin name javab nadade "
     "ast , ya fasele khamoot ha ra kam konid ya az shomare khamoote bozorgtar estefade konid "},
    {"au3",
     {"ar", "as"},
     " as nazare Av/s dar nahiye miyani ba fasele haye aiin name javab nadade ast , ya fasele "
     "khamoot ha ra kam konid ya az shomare khamoote bozorgtar estefade konid ",
     kMiddleZonePasses,
     " barkhi az maqate as nazare Av/s dar nahiye miyani ba fasele haye aiin name javab "
     "nadadeand , ya fasele khamoot ha ra kam konid ya az shomare khamoote bozorgtar estefade "
     "konid "},
};

// The picture texts are painted on the client area and are not controls, so they cannot be reached
// by name. The two short ones caption the boxes to their left: Text1 ends at 10530 + 945 = 11475
// and its caption starts at 11600.
ui::WindowDesign form8Design() {
  return {
      .name = "Form8",
      .width = 18645,
      .height = 8580,
      .placement = ui::Placement::Designed,
      .left = 810,
      .top = 915,
      .border = ui::Border::Sizable,
      .minButton = true,
      .maxButton = true,
      .font = ui::kTahoma,
      .pictureTexts =
          {
              {.place = {600, 360, 17400, 600},
               .text = "Column ties: the critical zone at each end of a column is at least as "
                       "long as the code requires, and the tie spacing inside it stays within "
                       "the code's largest spacing.",
               .font = {.points = 10}},
              {.place = {600, 1200, 17400, 600},
               .text = "In structures of medium ductility the largest tie spacing is smaller; "
                       "check the Av/s of every column section in both zones.",
               .font = {.points = 10}},
              {.place = {11600, 6810, 4000, 285}, .text = "smallest spacing, critical zone"},
              {.place = {11600, 7185, 4000, 285}, .text = "smallest spacing, middle zone"},
          },
      .controls =
          {
              // Wider than the original's 2115 twips, which cut its caption.
              {.name = "Label1",
               .place = {870, 5715, 2550, 240},
               .caption = "Av/s  control by your self distance",
               .background = ui::kHighlightText},
              {.name = "Label4",
               .place = {840, 6225, 2430, 270},
               .caption = "Av/s control by program distance",
               .background = ui::kHighlightText},
              {.name = "Label2",
               .place = {4785, 5640, 3270, 945},
               .background = ui::kHighlightText},
              {.name = "Text1",
               .kind = Kind::TextBox,
               .place = {10530, 6810, 945, 285},
               .enabled = false,
               .background = ui::kWorkspace},
              {.name = "Text2",
               .kind = Kind::TextBox,
               .place = {10530, 7185, 945, 285},
               .enabled = false,
               .background = ui::kWorkspace},
              {.name = "Command1",
               .kind = Kind::Button,
               .place = {9135, 6870, 1080, 435},
               .caption = "OK"},
          },
  };
}

bool holds66(Worksheet& sheet, std::string_view column, long row) {
  return platform::equalsNumber(cellAt(sheet, workbook::address(column, row)), kFails);
}

void reportZone(Worksheet& sheet, const Zone& zone) {
  // The flag alone settles a passing zone: one message, and no row is read.
  if (!platform::equalsNumber(cellAt(sheet, zone.flag), kFails)) {
    ui::messageBox(zone.passes);
    return;
  }
  for (long row = kFirstRow; row <= kLastRow; ++row) {
    // Both cells are compared, so a cell that cannot be compared stops the report.
    const bool first = holds66(sheet, zone.checks[0], row);
    const bool second = holds66(sheet, zone.checks[1], row);
    // A row that fails in both columns gets one message, not two.
    if (!first && !second) continue;
    // Column a gives the storey and aa the section. Each failing row has its own box, and the next
    // row waits until it is answered. A storey 3 with section C40 reads "tabaqe  3 section C40",
    // followed by the zone's advice.
    ui::messageBox(
        std::string(kBeforeStorey) + platform::toText(cellAt(sheet, workbook::address("a", row))) +
        std::string(kBeforeSection) +
        platform::toText(cellAt(sheet, workbook::address("aa", row))) + std::string(zone.rowText));
    if (!zone.summary.empty()) ui::control("Form8.Label2").setText(zone.summary);
  }
}

void report(const Report& report) {
  // Attached at each click, so no worksheet reference is kept between reports.
  Worksheet& sheet =
      links::attachWorkbook(links::kZendhavoWorkbook).worksheet(workbook::AvsCheckSheet);
  const CellValue count = cellAt(sheet, report.count);
  // A count of 20 brings the ductility warning and then the question; 15 brings the question
  // alone, since it is not above the limit; 0 brings the all-pass message; a negative count brings
  // nothing.
  if (platform::compareWithNumber(count, kDuctileCount) > 0) ui::messageBox(kDuctileWarning);
  const int sign = platform::compareWithNumber(count, 0);
  if (sign > 0) {
    const auto answer = ui::messageBox(platform::toText(count) + std::string(report.question),
                                       ui::Buttons::YesNo, "Question");
    // No closes the whole window, not just the report, and the return keeps the zones from being
    // reported after that.
    if (answer == ui::Answer::No) {
      ui::window("Form8").unload();
      return;
    }
    reportZone(sheet, report.critical);
    // Each zone is judged by its own flag, so one may list its failing rows while the other says
    // that it passes.
    reportZone(sheet, report.middle);
  } else if (sign == 0) {
    ui::messageBox(kAllPass);
  }
}

}  // namespace

void registerAvsReport() {
  ui::registerWindow(form8Design());
  // The labels act as buttons, each running the report for the spacings in its caption: Label1 the
  // user's, Label4 the code's.
  ui::on("Form8.Label1", ui::Event::Click, [] { report(kUserSpacings); });
  ui::on("Form8.Label4", ui::Event::Click, [] { report(kCodeSpacings); });
  ui::on("Form8.Command1", ui::Event::Click, [] { ui::window("Form8").unload(); });
}

}  // namespace settings::dialogs
