#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/runtime/cell_value.h"
#include "platform/ui/design.h"

namespace platform::ui {
class Control;
}

// What a box whose number the drawings or the workbook's formulas read may hold. The ranges
// stand here together, each with its reason, so that they can be read and changed in one
// place; the windows name the range of each such box in their own tables. A box is checked
// when its window saves; values already in a workbook are taken as they are.
namespace workbook::boxes {

// Both bounds are included. A quantity that must be more than 0 has a least value that can
// still be drawn or used, never 0 itself: a text 1e-300 high passes "more than 0" and shows
// nothing.
struct Range {
  std::string_view unit;  // as the window shows it beside the box; empty: a pure number
  double low;
  double high;
  bool whole = false;
};

// ---------------------------------------------------------------- the ranges

// A scale is the n of 1:n: the drawings divide by it and print it in the sheet's title.
inline constexpr Range kScale{"", 1, 1000, true};
// A text below a hundredth of its standard height is a speck even when zoomed in on; ten
// times its standard height swamps the drawing.
constexpr Range textHeight(double standard) {
  return {"cm", standard / 100, 10 * standard};
}
// Bar diameters that are made and drawn.
inline constexpr Range kBarSize{"mm", 6, 40, true};
// A bar count of a beam face or a boundary element's side: corners need two bars.
inline constexpr Range kBarCount{"", 2, 50, true};
// How many bars may be added to the continuous ones of a beam layer.
inline constexpr Range kAddedBars{"", 0, 20, true};
// A share of the half beam, in percent.
inline constexpr Range kPercent{"%", 0, 100};
// Tie and stirrup spacings that can be built and drawn, in centimetres.
inline constexpr Range kTieSpacing{"cm", 5, 30};
// The spacing of wall bars, in centimetres.
inline constexpr Range kWallBarSpacing{"cm", 5, 50};
// Ties carried into the foundation: at least one, at most a tie per centimetre of footing.
inline constexpr Range kFootingTieCount{"", 1, 200, true};
// The length of the ties carried into the foundation: within the highest footing, and at
// least the closest tie spacing that the settings take, or no tie goes in beyond the first.
inline constexpr Range kFootingTieLength{"cm", 5, 200};
// The foundation cover, as the settings window types it.
inline constexpr Range kFoundationCover{"mm", 25, 150};
// The gap between neighbouring cross-sections on their sheet: below a centimetre their
// outlines run together.
inline constexpr Range kSectionGap{"m", 0.01, 10};
// Starter-bar heights and slab or beam depths of a storey, in centimetres.
inline constexpr Range kStarterBarHeight{"cm", 10, 400};
inline constexpr Range kStoreyDepth{"cm", 5, 300};
// The anchorage length in bar diameters.
inline constexpr Range kAnchorageFactor{"", 10, 100};
// A drawing's magnification: below a hundredth of its standard 1 the drawing shrinks to a
// dot.
inline constexpr Range kMagnification{"", 0.01, 10};
// An increase of a spacing between drawings; nothing is drawn closer than before.
inline constexpr Range kSpacingIncrease{"", 0, 5};
// Places of the small beam plan from the beam's start, and the beam's thickness in it.
inline constexpr Range kPlanDistance{"m", 0, 100};
// A beam thinner than a centimetre draws as one line.
inline constexpr Range kPlanThickness{"m", 0.01, 5};
// Factors of the hooked-bar relation, strength reduction factors and strengths. The code's
// factors are near 1: one below a tenth makes the development length nothing or endless, and
// a strength reduced below a tenth leaves nothing to design with.
inline constexpr Range kCodeFactor{"", 0.1, 3};
inline constexpr Range kReductionFactor{"", 0.1, 1};
inline constexpr Range kSteelStrength{"MPa", 200, 1000};
inline constexpr Range kConcreteStrength{"MPa", 10, 100};
// A level of the building, in metres, basements below 0.
inline constexpr Range kLevel{"m", -100, 1000};

// ---------------------------------------------------------------- checking

// A box ("Form13.Text13") with the caption the engineer reads beside it and its range.
struct Checked {
  std::string box;
  std::string caption;
  Range range;
  // An empty box leaves its cell as it was, or stands for a storey the building lacks.
  bool emptyAllowed = false;
};

// What a box writes into its cell: a text that reads as a number, by the reading that its
// check takes, without the blanks around it, so that the cell stores the number that the
// check passed (or, in a cell formatted as Text, its text as typed but for the blanks); any
// other text as typed, the empty text included. Every box that a window writes goes through
// here.
platform::CellValue cellValue(const platform::ui::Control& box);

// Why the box's text is refused, naming its caption, unit and range; empty when it is right.
std::string refusal(const Checked& box);

// Checks every box that the engineer can reach (a disabled box is left as it is). When any
// is refused, one message names the first few of them and counts the rest, and the first one
// takes the focus, its text selected, to be mended; true when all are right.
bool allRight(std::span<const Checked> boxes);

// The unit of a range written right of its box, as the background picture would carry it.
platform::ui::PictureText unitBeside(const platform::ui::Rect& box, const Range& range);

}  // namespace workbook::boxes
