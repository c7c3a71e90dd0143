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
};

inline constexpr SharedCell workbookVersionMarker{ColumnDrawingSheet, "AP15"};
inline constexpr SharedCell completionFlag{ColumnDrawingSheet, "Aq15"};
inline constexpr SharedCell columnRowCount{ColumnDrawingSheet, "S1"};
inline constexpr SharedCell storeyCount{ColumnDrawingSheet, "Q1"};
inline constexpr SharedCell columnDetailScale{ColumnDrawingSheet, "AU15"};
inline constexpr SharedCell columnSectionScale{DrawingSettingsSheet, "H11"};
inline constexpr SharedCell raisedColumnMark{DrawingSettingsSheet, "D22"};
inline constexpr SharedCell sectionCount{ColumnSectionSheet, "S1"};
inline constexpr SharedCell coverSourceFlag{FlagSheet, "KB3"};
inline constexpr SharedCell wallsNumbered{FlagSheet, "PK1"};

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
