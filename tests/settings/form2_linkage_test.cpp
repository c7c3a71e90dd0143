/*
 * Clicks the linked controls of Form2 and checks what one click does to the others: boxes that
 * exclude each other, a box that another choice clears and disables, and options that enable text
 * boxes. The starting state comes from the installed cells, read by openForm2, and the results are
 * read back from the controls. The last test follows a choice through the hiding of the window and
 * checks that no settings cell was written.
 */
#include "tests/settings/form2_fixture.h"

namespace {

using Form2LinkageTest = SettingsTest;

TEST_F(Form2LinkageTest, TickingABoxOfAPairClearsItsPartnerAndClearingTouchesNothing) {
  useWorkbook("14!S22 = 1\n14!S20 = 1\n14!H13 = 0\n");
  openForm2();
  // Listed in both directions, so that the clearing is checked from either box of a pair.
  const std::pair<const char*, const char*> pairs[] = {{"Check1", "Check2"}, {"Check2", "Check1"},
                                                       {"Check3", "Check4"}, {"Check4", "Check3"},
                                                       {"Check5", "Check6"}, {"Check6", "Check5"}};
  for (const auto& [box, partner] : pairs) {
    SCOPED_TRACE(box);
    const std::string ticked = std::string("Form2.") + box;
    const std::string other = std::string("Form2.") + partner;
    // Whatever the cells or the turn before left, these two lines end with the partner ticked and
    // the box clear. In the first turn S22 = 1 has ticked Check1, so it is cleared and Check2 is
    // ticked.
    if (value(ticked) == 1) click(ticked);
    if (value(other) == 0) click(other);
    click(ticked);
    EXPECT_EQ(value(ticked), 1);
    EXPECT_EQ(value(other), 0);
    // The second click clears the box again, and a pair may stay with neither ticked.
    click(ticked);
    EXPECT_EQ(value(ticked), 0);
    EXPECT_EQ(value(other), 0);
  }
}

TEST_F(Form2LinkageTest, TypedTieSpacingsClearAndDisableRoundingAndCodeMinimumsEnableIt) {
  useWorkbook("14!H13 = 0\n13!AT17 = 1\n");
  openForm2();
  EXPECT_EQ(value("Form2.Check7"), 1);
  click("Form2.Check5");
  EXPECT_EQ(value("Form2.Check6"), 0);
  EXPECT_EQ(value("Form2.Check7"), 0);
  EXPECT_FALSE(control("Form2.Check7").enabled());
  click("Form2.Check7");  // out of the user's reach now
  EXPECT_EQ(value("Form2.Check7"), 0);
  // Check6 enables Check7 again but does not bring back its tick, although AT17 still holds 1.
  click("Form2.Check6");
  EXPECT_EQ(value("Form2.Check5"), 0);
  EXPECT_TRUE(control("Form2.Check7").enabled());
  EXPECT_EQ(value("Form2.Check7"), 0);
}

TEST_F(Form2LinkageTest, OptionsEnableTheirBoxesAndExcludeTheirFramePartnerOnly) {
  useWorkbook("");
  openForm2();
  struct Step {
    const char* option;
    const char* partner;
    std::vector<const char*> boxes;
    bool enabled;
  };
  // Later steps reverse earlier ones, so the boxes are seen both enabled and disabled.
  const Step steps[] = {{"Option4", "Option3", {"Text1"}, true},
                        {"Option3", "Option4", {"Text1"}, false},
                        {"Option6", "Option5", {"Text7", "Text2"}, true},
                        {"Option5", "Option6", {"Text7", "Text2"}, false},
                        {"Option6", "Option5", {"Text7", "Text2"}, true}};
  // Option1 belongs to another frame. It is read after each step, because an exclusion across the
  // whole window would clear it.
  click("Form2.Option1");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.option);
    click(std::string("Form2.") + step.option);
    EXPECT_EQ(value(std::string("Form2.") + step.option), 1);
    EXPECT_EQ(value(std::string("Form2.") + step.partner), 0);
    for (const char* box : step.boxes)
      EXPECT_EQ(control(std::string("Form2.") + box).enabled(), step.enabled) << box;
    EXPECT_EQ(value("Form2.Option1"), 1);
  }
}

TEST_F(Form2LinkageTest, TheHookStyleOutlivesCancelAndIsUnsetBeforeTheWindowIsOpened) {
  useWorkbook("");
  // Read by the cross-section drawing first: the window loads hidden, neither selected.
  EXPECT_EQ(value("Form2.Option5"), 0);
  EXPECT_EQ(value("Form2.Option6"), 0);
  EXPECT_FALSE(shown("Form2"));

  openForm2();
  click("Form2.Option5");
  click("Form2.Command4");
  EXPECT_FALSE(shown("Form2"));
  // The window is hidden but still loaded, so its controls keep the choice for a later reader.
  EXPECT_EQ(value("Form2.Option5"), 1);
  EXPECT_TRUE(settingsUntouched());
}

}  // namespace
