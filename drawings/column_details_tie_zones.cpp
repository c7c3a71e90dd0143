#include "drawings/column_details_internal.h"
#include "platform/runtime/numbers.h"

// How the ties of a storey are spaced: closely in the joint band and in a confinement zone
// at each end of the clear column, wider in the middle. Lengths in cm.
namespace drawings::details {

using platform::compare;
using platform::compareWithNumber;
using platform::divide;
using platform::equalsNumber;
using platform::roundHalfEven;
using platform::toNumber;

double roundDown(double q) {
  const double t = roundHalfEven(q);
  return divide(t, q) <= 1 ? t : t - 1;
}

double roundUp(double q) {
  const double t = roundHalfEven(q);
  return divide(t, q) >= 1 ? t : t + 1;
}

namespace {

// The smallest of half the smaller side, eight bar diameters, twenty-four tie diameters and
// 15 cm. A section with one bar size has the empty text as corner size: its face bars count,
// also when the sizes are typed as texts.
void applyCodeSpacing(const TieZoneInputs& in, TieZones& z, Regime& regime) {
  const bool oneBarSize = in.cornerBarSize == CellValue::text("");
  regime.assign(z.codeTieSpacing, [&] {
    double spacing =
        in.sectionSideH < in.sectionSideB ? 0.5 * in.sectionSideH : 0.5 * in.sectionSideB;
    const double barTerm = !oneBarSize && compare(in.cornerBarSize, in.faceBarSize) < 0
                               ? 0.8 * toNumber(in.cornerBarSize)
                               : 0.8 * toNumber(in.faceBarSize);
    if (!(spacing < barTerm)) spacing = barTerm;
    const double tieTerm = 2.4 * toNumber(in.tieBarSize);
    if (!(spacing < tieTerm)) spacing = tieTerm;
    if (!(spacing < 15)) spacing = 15;
    return CellValue::number(spacing);
  });
}

void applyConfinementLength(const TieZoneInputs& in, TieZones& z, Regime& regime) {
  regime.assign(z.confinementLength, [&] {
    const double largerSide = in.sectionSideH > in.sectionSideB ? in.sectionSideH : in.sectionSideB;
    double length = toNumber(in.storeyConfinementLength);
    if (!(length > largerSide)) length = largerSide;
    if (!(length > 45)) length = 45;
    return length;
  });
}

// Where the storey above is drawn in the same detail, the bars reach into it by its
// starter-bar length; elsewhere they end 45 cm above the storey's top.
void applyBarLength(const TieZoneInputs& in, TieZones& z, Regime& regime) {
  const bool nothingAbove = regime.test([&] {
    const bool aboveEmpty = isBlank(in.sectionAbove);
    return in.storey == 1 || aboveEmpty;
  });
  if (nothingAbove) {
    regime.assign(z.barLength, [&] {
      return CellValue::number(100 * ((toNumber(in.topLevel) + 0.45) - toNumber(in.bottomLevel)));
    });
  } else {
    regime.assign(z.barLength, [&] {
      return CellValue::number(toNumber(in.starterBarAbove) +
                               100 * (toNumber(in.topLevel) - toNumber(in.bottomLevel)));
    });
  }
}

// A step larger than the spacing would round it down to nothing: the spacing then stays.
double roundedToStep(double spacing, const CellValue& step) {
  const double rounded = toNumber(step) * roundDown(divide(spacing, toNumber(step)));
  return rounded == 0 ? spacing : rounded;
}

void applyConfinementTies(const TieZoneInputs& in, TieZones& z, Regime& regime) {
  if (regime.test([&] { return equalsNumber(in.firstTieAtHalfSpacing, 0); })) {
    z.firstTieOffset = 5;
  } else {
    regime.assign(z.firstTieOffset, [&] { return 0.5 * toNumber(z.confinementSpacing); });
  }
  regime.assign(z.confinementTieCount, [&] {
    return CellValue::number(
        1 + platform::wholePart(divide(z.confinementLength, toNumber(z.confinementSpacing))));
  });
  const auto covered = [&] {
    return z.firstTieOffset +
           toNumber(z.confinementSpacing) * (toNumber(z.confinementTieCount) - 1);
  };
  if (regime.test([&] { return covered() < z.confinementLength; })) {
    regime.assign(z.confinementTieCount,
                  [&] { return CellValue::number(toNumber(z.confinementTieCount) + 1); });
  }
  regime.assign(z.confinementZoneLength, [&] { return CellValue::number(covered()); });
}

}  // namespace

void applyConfinementRules(const TieZoneInputs& in, TieZones& z, Regime& regime) {
  applyCodeSpacing(in, z, regime);
  applyConfinementLength(in, z, regime);
  applyBarLength(in, z, regime);
  // The override is taken as it stands; only the code's spacings are rounded to the step.
  // An override switched on without a spacing of its own leaves the code in force.
  bool overridden = false;
  if (!regime.test([&] { return equalsNumber(in.confinementOverrideOn, 0); })) {
    overridden = regime.test([&] { return !equalsNumber(in.confinementSpacingOverride, 0); });
  }
  bool rounding = false;
  if (!overridden) {
    rounding = regime.test([&] { return !equalsNumber(in.roundColumnStirrups, 0); });
    z.confinementSpacing = z.codeTieSpacing;
    if (rounding) {
      regime.assign(z.confinementSpacing, [&] {
        return CellValue::number(roundedToStep(toNumber(z.codeTieSpacing), in.tieSpacingStep));
      });
    }
  } else {
    z.confinementSpacing = in.confinementSpacingOverride;
  }
  applyConfinementTies(in, z, regime);
  z.middleSpacing = in.tableMiddleSpacing;
  if (rounding) {
    regime.assign(z.middleSpacing, [&] {
      return CellValue::number(roundedToStep(toNumber(in.tableMiddleSpacing), in.tieSpacingStep));
    });
  }
}

void applyMiddleTieRule(const TieZoneInputs& in, TieZones& z, Regime& regime) {
  regime.assign(z.middleTieCount, [&] {
    const double room = 100 * toNumber(in.clearHeight) - 2 * toNumber(z.confinementZoneLength);
    return CellValue::number(roundUp(divide(room, toNumber(z.middleSpacing)) - 1));
  });
}

void applyJointTieRules(const TieZoneInputs& in, TieZones& z, Regime& regime) {
  // The code's count and spacing take the code spacing, never the override or the rounding.
  const auto code = [&] { return toNumber(z.codeTieSpacing); };
  regime.assign(z.jointByDepth,
                [&] { return divide(100 * toNumber(in.jointDepth) - code(), 1.5 * code()); });
  regime.assign(z.jointByConfinement, [&] { return divide(0.6667 * z.confinementLength, code()); });
  z.jointTerm = z.jointByDepth > z.jointByConfinement ? z.jointByDepth : z.jointByConfinement;
  regime.assign(z.computedJointTieCount, [&] { return roundUp(z.jointTerm); });
  regime.assign(z.computedJointTieSpacing, [&] {
    return roundHalfEven(divide(100 * toNumber(in.jointDepth), z.computedJointTieCount), 1);
  });

  const CellValue computedCount = CellValue::number(z.computedJointTieCount);
  const CellValue computedSpacing = CellValue::number(z.computedJointTieSpacing);
  if (regime.test([&] { return equalsNumber(in.jointStirrupsContinue, 0); })) {
    if (regime.test([&] { return equalsNumber(in.jointStirrupsCodeMinimum, 0); })) {
      z.jointTieCount = in.tableJointTieCount;
      z.jointTieSpacing = in.tableJointTieSpacing;
    } else {
      z.jointTieCount = computedCount;
      z.jointTieSpacing = computedSpacing;
    }
  } else {
    // The larger count and the closer spacing of the workbook's and the code's; a workbook
    // spacing that is not above 0 is none.
    if (regime.test([&] {
          return compareWithNumber(in.tableJointTieCount, z.computedJointTieCount) > 0;
        })) {
      z.jointTieCount = in.tableJointTieCount;
    } else {
      z.jointTieCount = computedCount;
    }
    if (regime.test([&] {
          return compareWithNumber(in.tableJointTieSpacing, 0) > 0 &&
                 compareWithNumber(in.tableJointTieSpacing, z.computedJointTieSpacing) < 0;
        })) {
      z.jointTieSpacing = in.tableJointTieSpacing;
    } else {
      z.jointTieSpacing = computedSpacing;
    }
  }
  regime.assign(z.jointTieSpacing,
                [&] { return CellValue::number(roundHalfEven(toNumber(z.jointTieSpacing), 1)); });
}

}  // namespace drawings::details
