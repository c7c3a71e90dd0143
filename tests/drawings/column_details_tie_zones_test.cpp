/*
 * Checks the numeric rules that space and count column ties in the confinement zones, the middle
 * of the storey and the joint, along with the bar length. Apart from the rounding test, the tests
 * start from one sample storey, alter a few inputs and run the confinement, middle and joint rules
 * on it. Results gather in a TieZones object under a switched-on Regime, so a step that fails
 * leaves the value that was there before. The last two tests call the rules directly, so that
 * results carry over from one run to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drawings/column_details_internal.h"
#include "platform/runtime/failure.h"

namespace {

using drawings::Regime;
using drawings::details::applyConfinementRules;
using drawings::details::applyJointTieRules;
using drawings::details::applyMiddleTieRule;
using drawings::details::TieZoneInputs;
using drawings::details::TieZones;
using platform::CellValue;

CellValue n(double value) {
  return CellValue::number(value);
}
CellValue t(std::string value) {
  return CellValue::text(std::move(value));
}

// A 30 x 40 cm section with 20 mm bars and 10 mm ties, a storey 3.2 m high with a clear
// height of 2.7 m and a joint band of 0.5 m; the code sets the spacings, nothing rounds.
TieZoneInputs storey() {
  // Units differ by field: sides, spacings and confinement length are in cm, bar sizes in mm,
  // levels, clear height and joint depth in m. Half the sides give 15 and 20, eight 20 mm bars 16
  // and twenty-four 10 mm ties 24, so the code spacing is 15.
  TieZoneInputs in;
  in.sectionSideB = 30;
  in.sectionSideH = 40;
  in.faceBarSize = n(20);
  in.cornerBarSize = t("");
  in.tieBarSize = n(10);
  in.storeyConfinementLength = n(40);
  in.topLevel = n(6.4);
  in.bottomLevel = n(3.2);
  in.starterBarAbove = n(60);
  in.clearHeight = n(2.7);
  in.jointDepth = n(0.5);
  in.tableMiddleSpacing = n(20);
  in.tableJointTieCount = n(3);
  in.tableJointTieSpacing = n(14);
  return in;
}

using Change = std::function<void(TieZoneInputs&)>;

// Each call has its own TieZones and Regime, so no case sees another's values. The confinement
// rules must come first: the middle count needs their zone length and the joint rules need their
// code spacing.
TieZones confinement(const Change& change) {
  TieZoneInputs in = storey();
  change(in);
  TieZones zones;
  Regime regime;
  regime.switchOn();
  applyConfinementRules(in, zones, regime);
  applyMiddleTieRule(in, zones, regime);
  applyJointTieRules(in, zones, regime);
  return zones;
}

// Whole numbers stay put in both directions, while a slight excess counts in full: 3.00015 rounds
// up to 4, the value behind the code's joint tie count further down. Zero is refused with a
// Failure.
TEST(TieZoneRules, RoundingDownAndUpToWholeNumbers) {
  struct Case {
    double q, down, up;
  };
  for (const Case& c : std::vector<Case>{
           {2.5, 2, 3}, {3.5, 3, 4}, {2.56, 2, 3}, {3, 3, 3}, {3.00015, 3, 4}, {7.7, 7, 8}}) {
    SCOPED_TRACE(c.q);
    EXPECT_EQ(drawings::details::roundDown(c.q), c.down);
    EXPECT_EQ(drawings::details::roundUp(c.q), c.up);
  }
  EXPECT_THROW(drawings::details::roundDown(0), platform::Failure);
  EXPECT_THROW(drawings::details::roundUp(0), platform::Failure);
}

// The terms are half of each side, eight diameters of the smaller bar and twenty-four tie
// diameters, in cm from sizes in mm. With both sides at 40 the side terms are 20, so 16 mm corner
// bars give 8 x 1.6 = 12.8 and 12 mm face bars 8 x 1.2 = 9.6. Ties of 6 mm give 24 x 0.6 = 14.4,
// just under the default side's 15.
TEST(TieZoneRules, CodeSpacingIsTheSmallestOfItsFourTerms) {
  struct Case {
    const char* name;
    Change change;
    double expected;
  };
  const std::vector<Case> cases = {
      {"half the smaller side, 15 cm and 16 from the bars: 15", [](auto&) {}, 15},
      {"smaller corner bars set eight diameters",
       [](auto& in) {
         in.sectionSideB = 40;
         in.cornerBarSize = n(16);
       },
       12.8},
      {"one bar size of 12 mm: the face bars",
       [](auto& in) {
         in.sectionSideB = 40;
         in.faceBarSize = n(12);
       },
       9.6},
      {"larger corner bars: still the face bars",
       [](auto& in) {
         in.sectionSideB = 40;
         in.faceBarSize = n(12);
         in.cornerBarSize = n(20);
       },
       9.6},
      {"the side H when it is the smaller",
       [](auto& in) {
         in.sectionSideB = 40;
         in.sectionSideH = 20;
       },
       10},
      {"twenty-four tie diameters", [](auto& in) { in.tieBarSize = n(6); }, 14.4},
      {"one bar size typed as text",
       [](auto& in) {
         in.sectionSideB = 40;
         // Text that reads as a number counts as that number: 8 x 1.8 = 14.4.
         in.faceBarSize = t("18");
       },
       14.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Products such as 8 x 1.6 have no exact binary form, so the comparison allows for the last
    // few bits.
    EXPECT_DOUBLE_EQ(confinement(c.change).codeTieSpacing.numberValue(), c.expected);
  }
}

// The rows let each candidate win in turn: the fixed 45, the storey's 70, side H at 60 and side B
// at 65.
TEST(TieZoneRules, ConfinementLengthIsTheLargestOfStoreyLengthLargerSideAnd45) {
  struct Case {
    double storeyLength, sideB, sideH, expected;
  };
  for (const Case& c :
       std::vector<Case>{{40, 30, 40, 45}, {70, 30, 40, 70}, {40, 50, 60, 60}, {40, 65, 60, 65}}) {
    const TieZones z = confinement([&](TieZoneInputs& in) {
      in.storeyConfinementLength = n(c.storeyLength);
      in.sectionSideB = c.sideB;
      in.sectionSideH = c.sideH;
    });
    EXPECT_EQ(z.confinementLength, c.expected) << c.storeyLength << " " << c.sideB;
  }
}

// The covered length is the first tie's offset plus the gaps between ties, and the count is the
// smallest that reaches the confinement length. For 15 over 45, four ties cover 5 + 3 x 15 = 50,
// where three would stop at 35.
TEST(TieZoneRules, ConfinementTiesCoverAtLeastTheConfinementLength) {
  struct Case {
    double spacing, length;
    bool halfSpacingFirst;
    double offset, count, covered;
  };
  const std::vector<Case> cases = {
      {15, 45, false, 5, 4, 50},
      {15, 45, true, 7.5, 4, 52.5},
      {10, 48, false, 5, 6, 55},  // five ties would cover 45 only
      {10, 50, false, 5, 6, 55},
  };
  for (const Case& c : cases) {
    const TieZones z = confinement([&](TieZoneInputs& in) {
      // The override fixes the spacing whatever the section and bars. The lengths are 45 or more
      // because the rule would raise anything shorter to 45.
      in.confinementOverrideOn = n(1);
      in.confinementSpacingOverride = n(c.spacing);
      in.storeyConfinementLength = n(c.length);
      in.firstTieAtHalfSpacing = n(c.halfSpacingFirst ? 1 : 0);
    });
    SCOPED_TRACE(c.length);
    EXPECT_EQ(z.confinementSpacing, n(c.spacing));
    EXPECT_EQ(z.firstTieOffset, c.offset);
    EXPECT_EQ(z.confinementTieCount, n(c.count));
    EXPECT_DOUBLE_EQ(z.confinementZoneLength.numberValue(), c.covered);
  }
}

// Rounding goes down to a multiple of the step: half of 25 is 12.5, which a step of 5 turns into
// 10. A usable override switches the rounding off for the middle spacing as well as its own.
TEST(TieZoneRules, SpacingsRoundDownToTheStepOnlyWhenTheCodeSetsThem) {
  struct Case {
    const char* name;
    Change change;
    double confinementSpacing, middleSpacing;
  };
  // Puts the rounding setting and a step of 5 in first, so the case's own change can still replace
  // them, as the step of 25 does. The change is captured by value because the returned function
  // outlives this call.
  const auto rounding = [](Change more) {
    return [more](TieZoneInputs& in) {
      in.roundColumnStirrups = n(1);
      in.tieSpacingStep = n(5);
      more(in);
    };
  };
  const std::vector<Case> cases = {
      {"12.8 to 10, 23 to 20", rounding([](auto& in) {
         in.sectionSideB = 40;
         in.cornerBarSize = n(16);
         in.tableMiddleSpacing = n(23);
       }),
       10, 20},
      {"12.5 to 10", rounding([](auto& in) { in.sectionSideB = 25; }), 10, 20},
      {"15 stays", rounding([](auto&) {}), 15, 20},
      {"no rounding without the setting",
       [](auto& in) {
         in.sectionSideB = 25;
         in.tableMiddleSpacing = n(23);
       },
       12.5, 23},
      {"the override is used as it stands and the middle is not rounded", rounding([](auto& in) {
         in.confinementOverrideOn = n(1);
         in.confinementSpacingOverride = n(12);
         in.tableMiddleSpacing = n(23);
       }),
       12, 23},
      // A spacing is never rounded down to nothing.
      {"a step above the spacing keeps it", rounding([](auto& in) {
         // Neither 15 nor 23 holds a whole step of 25, so rounding would give 0 for both.
         in.tieSpacingStep = n(25);
         in.tableMiddleSpacing = n(23);
       }),
       15, 23},
      // An override switched on without its spacing leaves the code's rule, rounding included.
      {"an override without a spacing", rounding([](auto& in) {
         in.sectionSideB = 25;
         in.confinementOverrideOn = n(1);
         in.tableMiddleSpacing = n(23);
       }),
       10, 20},
      {"an override of 0", rounding([](auto& in) {
         in.sectionSideB = 25;
         in.confinementOverrideOn = n(1);
         in.confinementSpacingOverride = n(0);
       }),
       10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TieZones z = confinement(c.change);
    EXPECT_DOUBLE_EQ(z.confinementSpacing.numberValue(), c.confinementSpacing);
    EXPECT_DOUBLE_EQ(z.middleSpacing.numberValue(), c.middleSpacing);
  }
}

// The two zones take 2 x 50 of the 300 cm. The remaining 200 cm is split into gaps no wider than
// the spacing, with one tie fewer than gaps: 200 / 23 = 8.7 needs 9 gaps and so 8 ties, while 200
// / 20 gives 10 gaps and 9 ties.
TEST(TieZoneRules, MiddleTiesFillWhatTheConfinementZonesLeave) {
  struct Case {
    double middleSpacing, count;
  };
  // Clear height 3.0 m, confinement zones of 50 cm at 15 cm spacing.
  for (const Case& c : std::vector<Case>{{20, 9}, {23, 8}, {25, 7}}) {
    const TieZones z = confinement([&](TieZoneInputs& in) {
      in.clearHeight = n(3.0);
      in.tableMiddleSpacing = n(c.middleSpacing);
    });
    // The expected counts hold only for this zone length, so a change in it stops the test here.
    ASSERT_EQ(z.confinementZoneLength, n(50));
    EXPECT_EQ(z.middleTieCount.numberValue(), c.count) << c.middleSpacing;
  }
}

// The height is the difference of the levels, 6.4 - 3.2 = 3.2 m, or 320 cm. Adding 45 gives 365,
// and adding the 60 cm starter bars gives 380, expected only for storey 2 with a section above.
TEST(TieZoneRules, BarsReachIntoTheStoreyAboveOnlyWhereItIsDrawn) {
  struct Case {
    int storey;
    CellValue sectionAbove;
    double length;
  };
  const std::vector<Case> cases = {
      {1, t("S40"), 365},  // the top storey: height + 45, whatever stands above
      {2, t("S40"), 380},  // below a drawn storey: height + its starter bars
      {2, t(""), 365},
      {2, CellValue(), 365},
  };
  for (const Case& c : cases) {
    const TieZones z = confinement([&](TieZoneInputs& in) {
      in.storey = c.storey;
      in.sectionAbove = c.sectionAbove;
    });
    EXPECT_DOUBLE_EQ(z.barLength.numberValue(), c.length) << c.storey;
  }
}

// Continuing ties take the larger count and the closer spacing separately, so the result may mix
// both sources: the workbook's 6 at 14 against the code's 4 at 12.5 ends as 6 at 12.5. The
// workbook spacing of 12.25 lies halfway between two one-decimal values and goes to 12.2.
TEST(TieZoneRules, JointTiesByTheWorkbookTheCodeOrTheStricterOfBoth) {
  struct Case {
    const char* name;
    double continueOption, codeMinimumOption, tableCount, tableSpacing;
    double count, spacing;
  };
  // Code spacing 10 (20 x 30 section), confinement length 45, joint band 0.5 m:
  // a = 2.667, b = 3.00015, so the code asks for 4 ties at 12.5.
  const std::vector<Case> cases = {
      {"the workbook's", 0, 0, 3, 14, 3, 14},
      {"the workbook's, to one decimal", 0, 0, 3, 12.25, 3, 12.2},
      {"the code's", 0, 1, 3, 14, 4, 12.5},
      {"the larger count and closer spacing: the code's", 1, 0, 3, 14, 4, 12.5},
      {"the larger count and closer spacing: the workbook's", 1, 0, 5, 10, 5, 10},
      {"the code minimum is not read when ties continue", 1, 1, 6, 14, 6, 12.5},
      {"a workbook spacing of 0 is none", 1, 0, 3, 0, 4, 12.5},
      {"nor is a negative one", 1, 0, 3, -5, 4, 12.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TieZones z = confinement([&](TieZoneInputs& in) {
      in.sectionSideB = 20;
      in.sectionSideH = 30;
      in.jointStirrupsContinue = n(c.continueOption);
      in.jointStirrupsCodeMinimum = n(c.codeMinimumOption);
      in.tableJointTieCount = n(c.tableCount);
      in.tableJointTieSpacing = n(c.tableSpacing);
    });
    ASSERT_EQ(z.codeTieSpacing, n(10));
    // The code's count is worked out whichever option is set, even where the workbook's is the one
    // used.
    EXPECT_EQ(z.computedJointTieCount, 4);
    EXPECT_EQ(z.jointTieCount.numberValue(), c.count);
    EXPECT_DOUBLE_EQ(z.jointTieSpacing.numberValue(), c.spacing);
  }
}

TEST(TieZoneRules, ARuleThatCannotBeWorkedOutKeepsThePreviousStoreysValue) {
  TieZoneInputs in = storey();
  TieZones zones;
  Regime regime;
  regime.switchOn();
  applyConfinementRules(in, zones, regime);
  applyMiddleTieRule(in, zones, regime);
  ASSERT_EQ(zones.confinementTieCount, n(4));
  // The zones leave 270 - 2 x 50 = 170 cm; 170 / 20 = 8.5 needs 9 gaps, hence 8 ties.
  ASSERT_EQ(zones.middleTieCount.numberValue(), 8);

  // A tie size that is not a number makes the code spacing fail; an empty middle spacing
  // divides by zero.
  in.sectionSideB = 20;
  in.tieBarSize = t("T10");
  in.tableMiddleSpacing = CellValue();
  applyConfinementRules(in, zones, regime);
  applyMiddleTieRule(in, zones, regime);
  // Half of the new side would give 10, so 15 shows that the first run's value stayed.
  EXPECT_EQ(zones.codeTieSpacing, n(15));
  EXPECT_EQ(zones.confinementTieCount, n(4));
  // The empty spacing is stored as it is; only the count that divides by it is left from the first
  // run.
  EXPECT_TRUE(zones.middleSpacing.isEmpty());
  EXPECT_EQ(zones.middleTieCount.numberValue(), 8);
}

TEST(TieZoneRules, TheConfinementSpacingIsTheOverrideAsHeldAndEmptyUntilWorkedOut) {
  // An override that is no number is the spacing as it stands; what needs its number keeps
  // the previous storey's value, and the count's failing test for the covered length adds
  // its one tie.
  TieZoneInputs in = storey();
  TieZones zones;
  Regime regime;
  regime.switchOn();
  // This run leaves 4 ties over 50 cm for the next one to build on.
  applyConfinementRules(in, zones, regime);
  in.confinementOverrideOn = n(1);
  in.confinementSpacingOverride = t("abc");
  applyConfinementRules(in, zones, regime);
  EXPECT_EQ(zones.confinementSpacing, t("abc"));
  // The old count of 4 plus the one added tie; the zone length needs the spacing as a number and
  // stays at 50.
  EXPECT_EQ(zones.confinementTieCount, n(5));
  EXPECT_EQ(zones.confinementZoneLength, n(50));

  // A code spacing never worked out leaves the spacing empty: it counts as 0, so the count
  // cannot be divided out, and the covered length's test then adds one tie at the offset.
  TieZones fresh;
  in = storey();
  in.tieBarSize = t("T10");
  applyConfinementRules(in, fresh, regime);
  EXPECT_TRUE(fresh.codeTieSpacing.isEmpty());
  EXPECT_TRUE(fresh.confinementSpacing.isEmpty());
  EXPECT_EQ(fresh.confinementTieCount, n(1));
  // With a single tie there are no gaps, so only the offset of 5 is covered.
  EXPECT_EQ(fresh.confinementZoneLength, n(5));
}

}  // namespace
