/*
 * Drives the bar dialog `Form11`, which `Form2.Command5` opens, and checks the cells it reads and
 * writes. Opening fills the boxes from sheet 14 and the labels from the storey names in sheet 4.
 * `Command1` writes the boxes back to sheet 14 and hides the window, while `Command2` leaves the
 * cells alone. The form keeps its state while hidden, so a second opening can show what the first
 * one left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "tests/settings/dialog_fixture.h"

// The beam bar dialog: the grid of bar sizes and counts, the storey names, the placement
// options and the two percentages.
namespace dialogtest {
namespace {

namespace ui = platform::ui;
using Strings = std::vector<std::string>;

constexpr int kSettings = 14;

class BeamReinforcement : public DialogTest {
 protected:
  // Gives the name of the option that is set, or an empty string if none is.
  std::string selectedOption() {
    const Strings set = setAmong("Form11", {"Option1", "Option2", "Option3"});
    return set.empty() ? "" : set.front();
  }
  // `cells` over the row of all storeys and the added bars that "ok" takes.
  void installSaveable(const std::string& cells) {
    installOver({"14!V5 = 18", "14!Z5 = 16", "14!X5 = 3", "14!Y5 = 3", "14!Y2 = 2", "14!Z2 = 2"},
                cells);
  }
};

TEST_F(BeamReinforcement, TheStoreyByStoreyOptionNeedsW3ToHoldOne) {
  struct Case {
    const char* w3;
    const char* option;
  };
  // The text "1" counts as one just as the number does. Everything else, the empty cell included,
  // falls to `Option3`.
  for (const Case& c : {Case{"1", "Option2"}, Case{"0", "Option3"}, Case{"2", "Option3"},
                        Case{"\"1\"", "Option2"}, Case{"\"\"", "Option3"}}) {
    install(std::string("14!W3 = ") + c.w3);
    click("Form2.Command5");
    EXPECT_EQ(selectedOption(), c.option) << c.w3;
  }
  install("");
  click("Form2.Command5");
  EXPECT_EQ(selectedOption(), "Option3");
}

TEST_F(BeamReinforcement, OpeningFillsTheGridTheNamesAndThePercentages) {
  install(R"(14!V5 = 20
14!Z5 = 14
14!X5 = 3
14!Y5 = 2
14!V9 = 18
14!Z9 = 12
14!X9 = 4
14!Y9 = 3
14!V11 = 16
14!Z11 = "T"
14!X11 = 5
14!Y11 = ""
14!Y2 = 2
14!Z2 = "1"
14!Y3 = 0.25
4!A2 = "Base"
4!A4 = "base"
4!A5 = " Base"
4!A6 = 3
4!A7 = "Roof"
)");
  click("Form2.Command5");
  EXPECT_TRUE(ui::window("Form11").visible());
  struct Box {
    const char* name;
    const char* text;
  };
  // In the rows checked here a bar size fills two boxes, so V9 = 18 shows in `Text7` and `Text8`,
  // while a count fills one. Boxes whose cells are empty stay blank. The fractions are shown as
  // percentages: Y3 = 0.25 gives "25", and the empty Z3 gives "0".
  const Box boxes[] = {
      {"Text1", "20"}, {"Text2", "20"}, {"Text3", "14"},  {"Text4", "14"},  {"Text5", "3"},
      {"Text6", "2"},  {"Text7", "18"}, {"Text8", "18"},  {"Text9", "12"},  {"Text10", "12"},
      {"Text11", "4"}, {"Text12", "3"}, {"Text30", "16"}, {"Text29", "16"}, {"Text28", "T"},
      {"Text27", "T"}, {"Text26", "5"}, {"Text25", ""},   {"Text13", ""},   {"Text55", ""},
      {"Text67", "2"}, {"Text68", "1"}, {"Text69", "25"}, {"Text70", "0"},
  };
  for (const Box& box : boxes)
    EXPECT_EQ(textOf(std::string("Form11.") + box.name), box.text) << box.name;
  Strings labels;
  for (int i = 1; i <= 10; ++i) labels.push_back(textOf("Form11.Label" + std::to_string(i)));
  // Label n shows the name in row n + 1 of column A. Only the exact text "Base" is left blank;
  // "base" and " Base" are shown as they are.
  EXPECT_EQ(labels, (Strings{"", "", "base", " Base", "3", "Roof", "", "", "", ""}));
  // The second box of a size is closed to typing in the later rows, but `Text2` and `Text4` of the
  // first row stay open.
  for (const char* copy : {"Text8", "Text10", "Text29", "Text27", "Text59", "Text57"})
    EXPECT_FALSE(enabledOf(std::string("Form11.") + copy)) << copy;
  for (const char* open : {"Text2", "Text4", "Text7", "Text60"})
    EXPECT_TRUE(enabledOf(std::string("Form11.") + open)) << open;
}

TEST_F(BeamReinforcement, OkWritesTheBoxesAsTypedAndThePercentagesAsFractions) {
  installSaveable("14!V5 = 20\n14!X12 = 4\n14!V18 = 25\n14!W2 = 1");
  click("Form2.Command5");
  type("Form11.Text1", "16");
  EXPECT_EQ(textOf("Form11.Text2"), "16");  // the copy follows
  type("Form11.Text3", "12");
  EXPECT_EQ(textOf("Form11.Text4"), "16");  // this copy does not
  // V5 is expected to be 16 below, so the save takes `Text1` and ignores what is typed into its
  // copy.
  type("Form11.Text2", "99");
  type("Form11.Text20", "");     // X12 emptied
  type("Form11.Text56", "411");  // the grid takes two characters
  EXPECT_EQ(textOf("Form11.Text56"), "41");
  type("Form11.Text67", "2");
  type("Form11.Text69", "30");
  type("Form11.Text70", "12.5");
  click("Form11.Option2");
  // W2 = 1 had ticked the box on opening, so this click clears it and 0 is saved.
  click("Form11.Check1");  // cleared
  click("Form11.Command1");
  EXPECT_FALSE(ui::window("Form11").visible());
  // The percentages are divided by 100, so 30 becomes 0.3 and 12.5 becomes 0.125. The emptied box
  // writes an empty text, not an empty cell, and W5, which has no box, stays untouched.
  expectCells({{kSettings, "W3", num(1)},
               {kSettings, "W2", num(0)},
               {kSettings, "V5", num(16)},
               {kSettings, "Z5", num(12)},
               {kSettings, "X5", num(3)},
               {kSettings, "X12", text("")},
               {kSettings, "V18", num(25)},
               {kSettings, "X18", num(41)},
               {kSettings, "Y2", num(2)},
               {kSettings, "Z2", num(2)},
               {kSettings, "Y3", num(0.3)},
               {kSettings, "Z3", num(0.125)},
               {kSettings, "W5", CellValue()}});
}

TEST_F(BeamReinforcement, SmartPlacementIsOnlyEverTickedByTheOpening) {
  installSaveable("14!W2 = 0");
  click("Form2.Command5");
  EXPECT_EQ(valueOf("Form11.Check1"), 0);
  click("Form11.Check1");
  // Closes the dialog without saving, so W2 stays 0 although the box is now ticked.
  click("Form11.Command2");
  EXPECT_EQ(at(kSettings, "W2"), num(0));
  click("Form2.Command5");
  // W2 is still 0, but the opening does not clear a tick left from before, and the next "ok"
  // therefore saves 1.
  EXPECT_EQ(valueOf("Form11.Check1"), 1);
  click("Form11.Command1");
  EXPECT_EQ(at(kSettings, "W2"), num(1));

  put(kSettings, "W2", num(0));
  // Closing by the window's own box discards the form's state, so the next opening starts with the
  // box unticked.
  ui::window("Form11").closeBox();
  click("Form2.Command5");
  EXPECT_EQ(valueOf("Form11.Check1"), 0);
}

TEST_F(BeamReinforcement, WithTheHiddenOptionSelectedOkLeavesW3) {
  installSaveable("14!W3 = 7");
  click("Form2.Command5");
  // Set directly, since a user has no way to click a hidden option.
  ui::control("Form11.Option1").setValue(1);
  click("Form11.Command1");
  EXPECT_EQ(at(kSettings, "W3"), num(7));
  // W2 is written as 0 from the unticked box, which shows that the save did run and passed over W3
  // alone.
  EXPECT_EQ(at(kSettings, "W2"), num(0));
}

// Every box is taken before the first cell is written: one that holds no number leaves every
// cell as it was, the ones before it included.
TEST_F(BeamReinforcement, APercentageThatIsNoNumberStopsTheSaveBeforeAnyCell) {
  install("14!Y3 = 0.1\n14!Z3 = 0.2");
  click("Form2.Command5");
  type("Form11.Text1", "18");
  type("Form11.Text69", "40");
  type("Form11.Text70", "x");
  click("Form11.Command1");
  // The refusal is a message to the user and not a failure, and the window stays open so that the
  // entry can be corrected.
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(ui::window("Form11").visible());
  expectCells({{kSettings, "W3", CellValue()},
               {kSettings, "V5", CellValue()},
               {kSettings, "Y3", num(0.1)},
               {kSettings, "Z3", num(0.2)}});

  type("Form11.Text69", "");
  type("Form11.Text70", "5");
  click("Form11.Command1");
  // The list was not cleared, so the second refusal brings the count to two.
  EXPECT_EQ(messages.size(), 2u);
  expectCells({{kSettings, "V5", CellValue()}, {kSettings, "Y3", num(0.1)}});
}

TEST_F(BeamReinforcement, APercentageCellThatIsNoNumberStopsTheOpening) {
  install("14!V18 = 8\n14!Z3 = \"wide\"\n4!A2 = \"G\"");
  click("Form2.Command5");
  // The failure at Z3 shows the order of the opening: the grid and the storey names are already
  // filled, but the window is not yet shown. `Text59`, which a full opening closes to typing, is
  // still enabled, so that step comes after the percentages.
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_FALSE(ui::window("Form11").visible());
  EXPECT_EQ(textOf("Form11.Text60"), "8");
  EXPECT_EQ(textOf("Form11.Label1"), "G");
  EXPECT_TRUE(enabledOf("Form11.Text59"));
}

}  // namespace
}  // namespace dialogtest
