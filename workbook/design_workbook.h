#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"

// The design workbook as the program addresses it: worksheets by position and the
// cells that several parts of the program share.
namespace workbook {

inline constexpr int ColumnPlanSheet = 2;
inline constexpr int StoreySheet = 4;
inline constexpr int ColumnSectionSheet = 6;
inline constexpr int ColumnDrawingSheet = 13;
inline constexpr int DrawingSettingsSheet = 14;
inline constexpr int BeamResultsSheet = 15;
inline constexpr int BeamDrawingSheet = 16;
inline constexpr int AvsCheckSheet = 19;
inline constexpr int FlagSheet = 20;
inline constexpr int ReferencePlanSheet = 21;
inline constexpr int WallSheet = 22;

// One cell: its worksheet position and its address as stored.
struct SharedCell {
  int sheet;
  std::string_view address;

  bool operator==(const SharedCell&) const = default;
};

inline constexpr SharedCell workbookVersionMarker{ColumnDrawingSheet, "AP15"};
inline constexpr SharedCell completionFlag{ColumnDrawingSheet, "Aq15"};
inline constexpr SharedCell columnRowCount{ColumnDrawingSheet, "S1"};
inline constexpr SharedCell storeyCount{ColumnDrawingSheet, "Q1"};
inline constexpr SharedCell sectionCount{ColumnSectionSheet, "S1"};
inline constexpr SharedCell coverSourceFlag{FlagSheet, "KB3"};
inline constexpr SharedCell wallsNumbered{FlagSheet, "PK1"};

// Written by the settings windows, read by the drawings.
inline constexpr SharedCell columnSectionScale{DrawingSettingsSheet, "H11"};
inline constexpr SharedCell coverByHand{DrawingSettingsSheet, "D19"};
inline constexpr SharedCell raisedColumnMark{DrawingSettingsSheet, "D22"};
inline constexpr SharedCell sectionGap{DrawingSettingsSheet, "D23"};
inline constexpr SharedCell separateCornerCallout{DrawingSettingsSheet, "D24"};
// The detail sheets' text heights, in metres.
inline constexpr SharedCell sectionMarkTextHeight{DrawingSettingsSheet, "D29"};
inline constexpr SharedCell starterBarTextHeight{DrawingSettingsSheet, "D30"};
inline constexpr SharedCell specialZoneTextHeight{DrawingSettingsSheet, "D31"};
inline constexpr SharedCell columnSizeTextHeight{DrawingSettingsSheet, "D32"};
inline constexpr SharedCell stirrupTextHeight{DrawingSettingsSheet, "D33"};
inline constexpr SharedCell barCalloutTextHeight{DrawingSettingsSheet, "D34"};
inline constexpr SharedCell levelTextHeight{DrawingSettingsSheet, "D35"};
inline constexpr SharedCell columnDetailScale{ColumnDrawingSheet, "AU15"};
inline constexpr SharedCell roundColumnStirrups{ColumnDrawingSheet, "AT17"};
inline constexpr SharedCell writeMiddleStirrupCount{ColumnDrawingSheet, "AX17"};
inline constexpr SharedCell jointStirrupsContinue{ColumnDrawingSheet, "AZ17"};
inline constexpr SharedCell jointStirrupsCodeMinimum{ColumnDrawingSheet, "BA15"};
// The joint ties' label as a pair: (1, 1) number and spacing, (1, 0) number only, (0, 0) none.
inline constexpr SharedCell jointStirrupLabelNumber{ColumnDrawingSheet, "BC15"};
inline constexpr SharedCell jointStirrupLabelSpacing{ColumnDrawingSheet, "BE15"};
inline constexpr SharedCell foundationCover{ColumnDrawingSheet, "BE14"};
inline constexpr SharedCell footingStirrupMode{ColumnDrawingSheet, "AU14"};
inline constexpr SharedCell footingStirrupSpacing{ColumnDrawingSheet, "AW14"};
inline constexpr SharedCell footingStirrupLength{ColumnDrawingSheet, "AY14"};
inline constexpr SharedCell footingRoundMode{ColumnDrawingSheet, "BA14"};
inline constexpr SharedCell footingStirrupCount{ColumnDrawingSheet, "BC14"};

// The column of `detailPosition` in `ColumnTable`.
inline constexpr std::string_view detailPositionColumn = "aj";

// An A1 address: column letters joined with a row number ("gn" and 7 give "gn7").
std::string address(std::string_view columnLetters, long row);

// "Worksheet 13, cell AP15": where a failing value stands, for the user.
std::string cellName(const SharedCell& cell);

// A failure that came from `cell`: it names the cell before saying what failed. Every
// message about a cell's value is made here.
platform::Failure cellFailure(const SharedCell& cell, const platform::Failure& failure);

// Runs `use`, which reads `cell`; a failure of it names the cell.
template <class Use>
auto atCell(const SharedCell& cell, Use&& use) -> decltype(std::forward<Use>(use)()) {
  try {
    return std::forward<Use>(use)();
  } catch (const platform::Failure& failure) {
    throw cellFailure(cell, failure);
  }
}

// As above for the cell of worksheet `sheet` in `column` (letters) and `row`; its address
// is only made when a failure names it.
template <class Use>
auto atCell(int sheet, std::string_view column, long row, Use&& use)
    -> decltype(std::forward<Use>(use)()) {
  try {
    return std::forward<Use>(use)();
  } catch (const platform::Failure& failure) {
    const std::string cellAddress = address(column, row);
    throw cellFailure({sheet, cellAddress}, failure);
  }
}

// What `use` makes of the value of `cell` in `sheet`; a failure of either names the cell.
template <class Use>
auto fromCell(platform::sheet::Worksheet& sheet, const SharedCell& cell, Use&& use) {
  return atCell(cell, [&] { return std::forward<Use>(use)(sheet.range(cell.address).value()); });
}

}  // namespace workbook
