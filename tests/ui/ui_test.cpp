/*
 * Checks the window layer against real Qt widgets: loading, placing, values, input, commands,
 * failures, handler binding, menus, focus order and message boxes. Most tests start from one
 * sample design, which the fixture registers afresh, and drive it through the layer's own calls or
 * through Qt events sent or posted to the widgets. Handlers and the event sink write plain strings
 * into two lists, `runs` and `events`, and the tests compare these with what should have happened,
 * in order. A window is loaded by its first use, so a test may reach for a control without showing
 * anything. All of it needs the QApplication that the test environment makes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <map>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "tests/ui/qt_environment.h"

namespace ui = platform::ui;
using ui::Kind;

namespace {

// The design behind most tests. Option1 and Option2 share Frame1 while Option3 stands outside it,
// which gives two separate groups of options; places inside the frame count from the frame's
// corner. Command1 answers Enter, Command2 answers Esc, and Command3 starts disabled. Text1's
// caption is the text it starts with. Changing a place, a limit or a flag here changes the numbers
// that the tests expect.
ui::WindowDesign sampleWindow() {
  return {
      .name = "Sample",
      .caption = "sample",
      .width = 4500,
      .height = 3000,
      .border = ui::Border::FixedSingle,
      .controls =
          {
              {.name = "Frame1", .kind = Kind::Frame, .place = {100, 100, 1500, 900}},
              {.name = "Option1",
               .kind = Kind::Option,
               .place = {60, 200, 600, 255},
               .container = "Frame1"},
              {.name = "Option2",
               .kind = Kind::Option,
               .place = {60, 500, 600, 255},
               .container = "Frame1"},
              {.name = "Option3", .kind = Kind::Option, .place = {2000, 200, 600, 255}},
              {.name = "Check1", .kind = Kind::CheckBox, .place = {2000, 600, 600, 255}},
              {.name = "Text1",
               .kind = Kind::TextBox,
               .place = {2000, 1000, 900, 285},
               .caption = "8",
               .maxLength = 3},
              {.name = "Label1", .kind = Kind::Label, .place = {150, 1200, 900, 255}},
              {.name = "Command1",
               .kind = Kind::Button,
               .place = {150, 2000, 900, 375},
               .caption = "ok",
               .isDefault = true},
              {.name = "Command2",
               .kind = Kind::Button,
               .place = {1200, 2000, 900, 375},
               .caption = "cancel",
               .isCancel = true},
              {.name = "Command3",
               .kind = Kind::Button,
               .place = {2400, 2000, 900, 375},
               .enabled = false},
          },
  };
}

// Holds the two records that tests compare: `runs` has the handlers that ran, `events` what the
// layer reported to its sink. The sink and the recorded handlers point into this object, so
// TearDown must drop them before it goes.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::registerWindow(sampleWindow());
    ui::setEventSink([this](const ui::WindowEvent& event) { events.push_back(describe(event)); });
  }
  void TearDown() override { resetUi(); }

  // Records the control's handler runs as "Name.Event".
  void record(std::string_view path, ui::Event event) {
    // Every event other than Click is recorded as ".Change".
    const std::string name = std::string(path) + (event == ui::Event::Click ? ".Click" : ".Change");
    ui::on(path, event, [this, name] { runs.push_back(name); });
  }

  static std::string describe(const ui::WindowEvent& event) {
    // Indexed by the number of the event's type, so the order here must be that of
    // WindowEvent::Type.
    static const char* const types[] = {"show", "hide", "unload", "pointer", "failure"};
    std::string text = types[int(event.type)];
    if (!event.window.empty()) text += " " + event.window;
    // The value is written for pointer events alone: "pointer Sample 11", but "show Sample".
    if (event.type == ui::WindowEvent::Type::Pointer) text += " " + std::to_string(event.value);
    if (!event.text.empty()) text += " " + event.text;
    return text;
  }

  // Neither list is cleared between steps of a test, so counts add up unless the test clears them.
  std::vector<std::string> runs;
  std::vector<std::string> events;
};

// Asking for a control is enough to load its window, and loading neither shows it nor logs an
// event. The text "12" lives through hide because the window stays loaded; unload drops it, and
// the next use builds the window again with the design's "8".
TEST_F(UiTest, FirstUseLoadsHiddenHideKeepsUnloadStartsAgainFromTheDesign) {
  EXPECT_FALSE(ui::isLoaded("Sample"));
  EXPECT_EQ(ui::control("Sample.Text1").text(), "8");
  EXPECT_TRUE(ui::isLoaded("Sample"));
  EXPECT_FALSE(ui::window("Sample").visible());

  ui::control("Sample.Text1").setText("12");
  ui::window("Sample").show();
  ui::window("Sample").hide();
  EXPECT_EQ(ui::control("Sample.Text1").text(), "12");

  ui::window("Sample").unload();
  EXPECT_FALSE(ui::isLoaded("Sample"));
  // This read loads the window a second time, yet the events still end with the unload.
  EXPECT_EQ(ui::control("Sample.Text1").text(), "8");
  EXPECT_EQ(events, (std::vector<std::string>{"show Sample", "hide Sample", "unload Sample"}));
}

// Compares addresses, since a window built anew would look just the same.
TEST_F(UiTest, ShowingAShownWindowKeepsOneWindow) {
  ui::Window& first = ui::window("Sample");
  first.show();
  ui::window("Sample").show();
  EXPECT_EQ(&first, &ui::window("Sample"));
  EXPECT_TRUE(first.visible());
}

// Fifteen twips make a pixel, rounded to the nearest: Frame1's left is 100 / 15 = 6.67, so 7, and
// Option1's top is 200 / 15 = 13.33, so 13. The window's 4500 by 3000 becomes 300 by 200. Option1
// keeps its own small offsets because its widget is a child of the frame's widget.
TEST_F(UiTest, PlacesAreTwipsOverFifteen) {
  ui::Window& window = ui::window("Sample");
  EXPECT_EQ(window.control("Frame1").widget()->geometry(), QRect(7, 7, 100, 60));
  EXPECT_EQ(window.control("Option1").widget()->geometry(), QRect(4, 13, 40, 17));
  EXPECT_EQ(window.control("Option1").widget()->parentWidget(), window.control("Frame1").widget());
  EXPECT_EQ(window.widget().size(), QSize(300, 200));
}

TEST_F(UiTest, CloseBoxUnloadsWithoutAHandlerButEndsTheProgramOnTheMainWindow) {
  // Command2 is the cancel button; recording it shows that the close box does not press it as Esc
  // would.
  record("Sample.Command2", ui::Event::Click);
  ui::window("Sample").show();
  QCloseEvent close;
  QApplication::sendEvent(&ui::window("Sample").widget(), &close);
  EXPECT_FALSE(ui::isLoaded("Sample"));
  EXPECT_TRUE(runs.empty());
  EXPECT_FALSE(ui::programEnded());

  // With `main` set, closing marks the program as ended and leaves the window loaded, the reverse
  // of what the sample window did.
  ui::registerWindow({.name = "Main", .width = 1500, .height = 1500, .main = true});
  ui::window("Main").show();
  ui::window("Main").closeBox();
  EXPECT_TRUE(ui::programEnded());
  EXPECT_TRUE(ui::isLoaded("Main"));
}

// Of the four valid settings, 0 to 1, 1 to 2 and 2 to 0 change the value and run the handler;
// setting 1 on 1 does not, hence three runs. Being disabled keeps the user out, not the program.
// Values end at 2, so 3 throws.
TEST_F(UiTest, CheckBoxRunsClickOnEveryChangeOfValueAlsoWhileDisabled) {
  record("Sample.Check1", ui::Event::Click);
  ui::Control& check = ui::control("Sample.Check1");
  check.setEnabled(false);
  check.setValue(1);
  check.setValue(1);
  check.setValue(2);
  check.setValue(0);
  EXPECT_EQ(runs.size(), 3u);
  EXPECT_EQ(static_cast<QCheckBox*>(check.widget())->checkState(), Qt::Unchecked);
  EXPECT_THROW(check.setValue(3), platform::Failure);
}

// A user's click takes 0 to 1, and both 1 and 2 to 0, with one run of the handler each time.
TEST_F(UiTest, UserClickOnACheckBoxTicksAClearOrGreyedBoxAndClearsATickedOne) {
  record("Sample.Check1", ui::Event::Click);
  ui::window("Sample").show();
  ui::Control& check = ui::control("Sample.Check1");
  const std::vector<std::pair<int, int>> cases = {{0, 1}, {1, 0}, {2, 0}};
  for (auto [before, after] : cases) {
    check.setValue(before);
    // Setting the start value may run the handler too; clearing here leaves the click's own run to
    // be counted.
    runs.clear();
    static_cast<QCheckBox*>(check.widget())->click();
    EXPECT_EQ(check.value(), after) << "from " << before;
    EXPECT_EQ(runs.size(), 1u);
  }
}

// Choosing Option2 clears Option1 beside it but not Option3, which has another container. Only the
// option that becomes chosen runs its handler: the one cleared by its neighbour, the repeated
// setting and the setting to 0 add nothing, so four settings to 1 and one to 0 leave three runs.
TEST_F(UiTest, OptionsOfOneContainerExcludeEachOtherAndAGroupMayHaveNone) {
  record("Sample.Option1", ui::Event::Click);
  record("Sample.Option2", ui::Event::Click);
  record("Sample.Option3", ui::Event::Click);
  ui::Window& window = ui::window("Sample");
  window.control("Option3").setValue(1);
  window.control("Option1").setValue(1);
  window.control("Option2").setValue(1);
  window.control("Option2").setValue(1);
  EXPECT_EQ(window.control("Option1").value(), 0);
  EXPECT_EQ(window.control("Option2").value(), 1);
  EXPECT_EQ(window.control("Option3").value(), 1);  // another container
  window.control("Option2").setValue(0);
  EXPECT_EQ(window.control("Option1").value(), 0);
  EXPECT_EQ(window.control("Option2").value(), 0);
  EXPECT_EQ(runs, (std::vector<std::string>{"Sample.Option3.Click", "Sample.Option1.Click",
                                            "Sample.Option2.Click"}));

  window.show();
  // No option of the frame is chosen here, so the first click chooses Option1 and is the fourth
  // run; the second finds it chosen and runs nothing.
  window.control("Option1").click();
  window.control("Option1").click();
  EXPECT_EQ(runs.size(), 4u);
}

// The limit is 3, yet setText keeps all six characters, while type cuts "abcdef" to "abc". Change
// follows the text, not the call: the repeated setText runs nothing, and type replaces the old
// text in a single change. That makes three runs before the key press.
TEST_F(UiTest, TextBoxRunsChangeOnEveryChangeAndItsLimitBindsTypingOnly) {
  record("Sample.Text1", ui::Event::Change);
  ui::Control& text = ui::control("Sample.Text1");
  text.setText("123456");
  text.setText("123456");
  EXPECT_EQ(text.text(), "123456");
  text.type("abcdef");
  EXPECT_EQ(text.text(), "abc");
  text.type("");
  EXPECT_EQ(text.text(), "");
  EXPECT_EQ(runs.size(), 3u);

  ui::window("Sample").show();
  auto* box = static_cast<QLineEdit*>(text.widget());
  box->setFocus();
  // A real key event takes Qt's own path into the box, and must reach the handler just as the
  // program's calls do.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
  QApplication::sendEvent(box, &key);
  EXPECT_EQ(text.text(), "7");
  EXPECT_EQ(runs.size(), 4u);
}

// Three clicks must do nothing, each for its own reason: Command1 while its window is hidden,
// Command3 disabled by its design, and Option1 enabled itself but inside a disabled frame. The
// last click shows that Command1 does run once its window is up.
TEST_F(UiTest, UserClicksReachOnlyShownEnabledControls) {
  record("Sample.Command1", ui::Event::Click);
  record("Sample.Command3", ui::Event::Click);
  record("Sample.Option1", ui::Event::Click);
  ui::Window& window = ui::window("Sample");
  window.control("Command1").click();
  EXPECT_FALSE(window.control("Command1").reachable());
  window.show();
  window.control("Command3").click();
  window.control("Frame1").setEnabled(false);
  window.control("Option1").click();
  EXPECT_TRUE(runs.empty());
  window.control("Command1").click();
  EXPECT_EQ(runs, std::vector<std::string>{"Sample.Command1.Click"});
}

// The enabled window is the control case: it proves that the click hits the box, so that a value
// of 0 in the disabled one means the window refused it.
TEST_F(UiTest, ADisabledWindowTakesNoMouseButShowsItsControlsAsTheyAre) {
  for (bool enabled : {true, false}) {
    ui::WindowDesign design = sampleWindow();
    design.name = enabled ? "Open" : "Shut";
    design.enabled = enabled;
    ui::registerWindow(design);
    ui::Window& window = ui::window(design.name);
    window.show();
    QWidget* check = window.control("Check1").widget();
    // The click goes to the native window, which must be on screen before it can take one.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.widget(), 60000));  // against a hang
    // Clicking the window's handle instead of the check box lets the window decide whether the
    // mouse gets through. Six pixels from the left end, at half height, lies the box itself.
    QTest::mouseClick(window.widget().windowHandle(), Qt::LeftButton, {},
                      check->mapTo(&window.widget(), QPoint(6, check->height() / 2)));
    EXPECT_EQ(window.control("Check1").value(), enabled ? 1 : 0) << design.name;
    // The disabled window must not pass its state on to its controls, which would then be drawn
    // grey.
    EXPECT_TRUE(check->isEnabled());
  }
}

// The keys go to the window's widget and not to a button, so the window itself has to find the
// button marked as default or cancel.
TEST_F(UiTest, EnterAndEscPressTheDefaultAndCancelButtons) {
  record("Sample.Command1", ui::Event::Click);
  record("Sample.Command2", ui::Event::Click);
  ui::window("Sample").show();
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&ui::window("Sample").widget(), &press);
  }
  EXPECT_EQ(runs, (std::vector<std::string>{"Sample.Command1.Click", "Sample.Command2.Click"}));
}

// Mouse events posted to a control's widget as the window system delivers them, near its left
// end, where a check box has its box: they wait in the queue until the program takes its
// events.
void postMouse(QWidget* widget, std::span<const QEvent::Type> types) {
  const QPointF point(6, widget->height() / 2.0);
  for (QEvent::Type type : types) {
    // A mouse event carries the buttons held after it, so a release of the left button reports
    // none.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The queue takes ownership of a posted event and deletes it, so the event must come from
    // `new`.
    QCoreApplication::postEvent(
        widget, new QMouseEvent(type, point, widget->mapToGlobal(point), Qt::LeftButton, held, {}));
  }
}

// An ordinary click, as the two events that a widget gets for it.
constexpr QEvent::Type kClick[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
// The second click of a double-click, as widgets get it.
constexpr QEvent::Type kSecondClick[] = {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};

// The user clicks and types while a command runs: what reached the program's windows waits
// in the queue and is thrown away when the command ends, what reached another application's
// window is taken, and a click after the end runs the command again.
TEST_F(UiTest, InputToTheWindowsWhileACommandRunsIsDiscarded) {
  // The window layer knows nothing of this box, so it can stand for another program's window.
  QLineEdit otherApplication;
  otherApplication.show();
  ui::window("Sample").show();
  QWidget* button = ui::control("Sample.Command1").widget();
  const auto keyWaits = [](QObject* receiver, Qt::Key key, const QString& text) {
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, key, {}, text));
  };
  int commands = 0;
  ui::on("Sample.Command1", ui::Event::Click, [&] {
    // Only the first run posts input. A second run counts and returns, so a click that slipped
    // through shows in `commands` without posting more.
    if (++commands > 1) return;
    postMouse(button, kClick);
    keyWaits(&ui::window("Sample").widget(), Qt::Key_Return, "\r");
    keyWaits(&otherApplication, Qt::Key_X, "x");
  });

  ui::control("Sample.Command1").click();
  // Delivers whatever the end of the command left in the queue. Had the click or the Return key
  // survived, either would have run Command1 again and made the count 2.
  QCoreApplication::processEvents();
  EXPECT_EQ(commands, 1);
  EXPECT_EQ(otherApplication.text(), "x");

  // Posted after the command has ended, so this click is a new one and must count.
  postMouse(button, kClick);
  QCoreApplication::processEvents();
  EXPECT_EQ(commands, 2);
}

// A double-click is one gesture: when its first click ran a command, its second click does not
// run it again, even once the command has ended; where the first click ran none, the second
// is a click as usual.
TEST_F(UiTest, TheSecondClickOfADoubleClickWhoseFirstRanACommandIsDiscarded) {
  record("Sample.Command1", ui::Event::Click);
  ui::window("Sample").show();
  // Takes the events after each click, so the command of the first click is over before the second
  // is even posted.
  const auto clicks = [](QWidget* widget, std::span<const QEvent::Type> click) {
    postMouse(widget, click);
    QCoreApplication::processEvents();
  };
  QWidget* button = ui::control("Sample.Command1").widget();
  clicks(button, kClick);
  clicks(button, kSecondClick);
  EXPECT_EQ(runs, std::vector<std::string>{"Sample.Command1.Click"});
  // A plain press after the discarded one starts a new gesture and runs the command, which makes
  // two runs.
  clicks(button, kClick);
  EXPECT_EQ(runs.size(), 2u);

  // Check1 has no handler here, so its first click runs no command and the second is kept: the
  // value goes from 0 to 1 and back to 0.
  QWidget* check = ui::control("Sample.Check1").widget();
  clicks(check, kClick);
  EXPECT_EQ(ui::control("Sample.Check1").value(), 1);
  clicks(check, kSecondClick);
  EXPECT_EQ(ui::control("Sample.Check1").value(), 0);
}

// The handler removes the window whose button is still being clicked, so the click must be able to
// finish without that button. Naming the window again inside the handler loads a new one, which
// keeps the text "again" and stays hidden, as nobody has shown it.
TEST_F(UiTest, AHandlerMayUnloadItsOwnWindow) {
  ui::on("Sample.Command1", ui::Event::Click, [] {
    ui::window("Sample").unload();
    ui::window("Sample").control("Text1").setText("again");
  });
  ui::window("Sample").show();
  ui::control("Sample.Command1").click();
  EXPECT_EQ(ui::control("Sample.Text1").text(), "again");
  EXPECT_FALSE(ui::window("Sample").visible());
}

// Command1's handler sets Check1, whose own handler throws, so the failure starts one level down.
// It must pass through the setting of the value and end the outer handler as well: the line after
// setValue never runs, and a single report reaches the failure handler and the event sink.
TEST_F(UiTest, AFailureEndsTheWholeCommandAndGoesToTheFailureHandler) {
  std::vector<std::string> reported;
  ui::setFailureHandler([&](const platform::Failure& f) { reported.push_back(f.what()); });
  ui::on("Sample.Check1", ui::Event::Click, [] { throw platform::Failure("no worksheet 13"); });
  ui::on("Sample.Command1", ui::Event::Click, [this] {
    EXPECT_TRUE(ui::commandRunning());
    ui::control("Sample.Check1").setValue(1);
    runs.push_back("after the failure");
  });
  ui::window("Sample").show();
  ui::control("Sample.Command1").click();
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(reported, std::vector<std::string>{"no worksheet 13"});
  // The last event is looked at, as the showing of the window was logged before it.
  EXPECT_EQ(events.back(), "failure no worksheet 13");
  EXPECT_FALSE(ui::commandRunning());
}

// Whatever a command throws ends it with one report in plain words; the next command runs.
TEST_F(UiTest, EveryExceptionEndsItsCommandAloneWithOneReport) {
  struct Case {
    std::function<void()> raise;
    std::string reported;
  };
  // An exhausted memory gets words of the layer's own, another standard exception keeps its own
  // text, and a thrown value that is no exception object gets a general sentence.
  const std::vector<Case> cases = {
      {[] { throw std::bad_alloc(); }, "There is not enough memory to go on"},
      {[] { throw std::length_error("vector too long"); }, "vector too long"},
      {[] { throw 7; }, "An unexpected fault stopped the work"},
  };
  std::vector<std::string> reported;
  ui::setFailureHandler([&](const platform::Failure& f) { reported.push_back(f.what()); });
  ui::window("Sample").show();
  for (const Case& c : cases) {
    reported.clear();
    // Bound anew in every round; the report must be that of the newest handler.
    ui::on("Sample.Check1", ui::Event::Click, c.raise);
    ui::on("Sample.Command1", ui::Event::Click, [this] {
      // Flips between 0 and 1, so that each round is a change and runs the throwing handler.
      // Setting 1 every time would run nothing once the box already held 1.
      ui::control("Sample.Check1").setValue(1 - ui::control("Sample.Check1").value());
      runs.push_back("after the fault");
    });
    ui::control("Sample.Command1").click();
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(reported, std::vector<std::string>{c.reported});
    EXPECT_EQ(events.back(), "failure " + c.reported);
    EXPECT_FALSE(ui::commandRunning());
  }
  // Shows that the three faults left nothing behind that stops a later command.
  ui::on("Sample.Command2", ui::Event::Click, [this] { runs.push_back("next command"); });
  ui::control("Sample.Command2").click();
  EXPECT_EQ(runs, std::vector<std::string>{"next command"});
}

// A misspelt name would never run its handler: the binding fails, naming it, once both
// the window and the name are known.
TEST_F(UiTest, AHandlerBoundToAControlTheDesignLacksFailsNamingIt) {
  // Gives the failure's text, or "no failure", which holds none of the names looked for and so
  // fails the match.
  const auto failureText = [](auto bind) {
    try {
      bind();
    } catch (const platform::Failure& failure) {
      return std::string(failure.what());
    }
    return std::string("no failure");
  };
  // The window is registered already, so the misspelt name fails at the binding itself.
  EXPECT_THAT(failureText([] { ui::on("Sample.Comand1", ui::Event::Click, [] {}); }),
              ::testing::HasSubstr("Sample.Comand1"));

  // Nothing is known of this window yet, so the binding is accepted and the fault comes out when a
  // design without Text9 is registered.
  ui::on("Later.Text9", ui::Event::Change, [] {});
  EXPECT_THAT(
      failureText([] { ui::registerWindow({.name = "Later", .controls = {{.name = "Text1"}}}); }),
      ::testing::HasSubstr("Later.Text9"));

  // This window is never registered, so checkHandlers alone can find the binding. It has to be
  // called after all windows are registered.
  ui::on("Never.Command1", ui::Event::Click, [] {});
  EXPECT_THAT(failureText([] { ui::checkHandlers(); }), ::testing::HasSubstr("Never.Command1"));
}

// The counterpart of the test before: correct names pass in both orders, with the window
// registered first or the handler bound first.
TEST_F(UiTest, HandlersOfDesignedControlsBindBeforeAndAfterTheirWindow) {
  ui::on("Sample.Command1", ui::Event::Click, [] {});
  ui::on("Later.Text1", ui::Event::Change, [] {});
  ui::registerWindow({.name = "Later", .controls = {{.name = "Text1"}}});
  EXPECT_NO_THROW(ui::checkHandlers());
}

// A design keeps the names it is given: names built at run time from texts that change
// afterwards still reach the window, its frame's options and their handlers.
TEST_F(UiTest, NamesBuiltAtRunTimeOutliveTheTextsTheyWereBuiltFrom) {
  ui::WindowDesign design{.width = 3000, .height = 2000};
  std::string name = "Built";
  design.name = name;
  // The same string is used again for the frame's name, so a design that only pointed at it would
  // lose "Built".
  name = "Frame1";
  design.controls.push_back({.name = name, .kind = Kind::Frame, .place = {0, 0, 2000, 1500}});
  for (int number = 1; number <= 2; ++number) {
    const std::string option = "Option" + std::to_string(number);
    design.controls.push_back({.name = option,
                               .kind = Kind::Option,
                               .place = {60, 300 * number, 600, 255},
                               .container = name});
  }
  // Overwrites the frame's name with a longer text before the design is registered; the frame and
  // the options' `container` must still say "Frame1".
  name.assign(64, '#');
  ui::registerWindow(std::move(design));

  record("Built.Option2", ui::Event::Click);
  // Option1 is chosen first so that Option2 has something to clear, which works only if both still
  // find the same frame.
  ui::control("Built.Option1").setValue(1);
  ui::control("Built.Option2").setValue(1);
  EXPECT_EQ(ui::control("Built.Option1").value(), 0);
  EXPECT_EQ(ui::window("Built").findContainer(ui::control("Built.Option2"))->name(), "Frame1");
  EXPECT_EQ(runs, std::vector<std::string>{"Built.Option2.Click"});
}

// Setting 11 gives Qt's wait cursor and 1 the arrow. Each setting is logged with its number, while
// reading the initial 0 logs nothing.
TEST_F(UiTest, MousePointerIsLogged) {
  ui::Window& window = ui::window("Sample");
  EXPECT_EQ(window.mousePointer(), 0);
  window.setMousePointer(11);
  EXPECT_EQ(window.widget().cursor().shape(), Qt::WaitCursor);
  window.setMousePointer(1);
  EXPECT_EQ(window.widget().cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(events, (std::vector<std::string>{"pointer Sample 11", "pointer Sample 1"}));
}

// Items hang under the menu that their `container` names. The shortcut is checked on the Qt action
// and not pressed; triggering the action is what must run the Click handler. A click on the hidden
// item must run nothing.
TEST_F(UiTest, MenuItemsRunTheirClickAndKeepTheirShortcut) {
  ui::registerWindow({
      .name = "Menus",
      .width = 3000,
      .height = 1500,
      .controls =
          {
              {.name = "mnuFile", .kind = Kind::Menu, .caption = "File"},
              {.name = "mnuOpen",
               .kind = Kind::Menu,
               .caption = "open",
               .container = "mnuFile",
               .shortcut = "Ctrl+B"},
              {.name = "mnuHidden",
               .kind = Kind::Menu,
               .caption = "hidden",
               .container = "mnuFile",
               .visible = false},
          },
  });
  record("Menus.mnuOpen", ui::Event::Click);
  record("Menus.mnuHidden", ui::Event::Click);
  ui::window("Menus").show();
  ui::Control& open = ui::control("Menus.mnuOpen");
  EXPECT_EQ(open.action()->shortcut(), QKeySequence("Ctrl+B"));
  open.action()->trigger();
  ui::control("Menus.mnuHidden").click();
  EXPECT_EQ(runs, std::vector<std::string>{"Menus.mnuOpen.Click"});
}

// Keyboard order by tab index, whatever the order of the table: boxes interleaved with a
// button, a frame's options after them, labels never in the chain.
TEST_F(UiTest, TheKeyboardVisitsControlsByTabIndexNotByTableOrder) {
  ui::WindowDesign design{.name = "Ordered", .width = 6000, .height = 3000};
  auto add = [&](std::string name, Kind kind, int tabIndex, std::string container = {}) {
    // Eight places a row, 700 twips apart: the ninth control, at index 8, starts again at left 100
    // with top 100 + 400 = 500.
    const int left = 100 + 700 * int(design.controls.size() % 8);
    design.controls.push_back(
        {.name = name,
         .kind = kind,
         .place = {left, 100 + 400 * int(design.controls.size() / 8), 600, 285},
         .container = container,
         .tabIndex = tabIndex});
  };
  // The label has the lowest index, yet the focus must begin at Text1, which has index 1.
  add("Label1", Kind::Label, 0);
  add("Frame1", Kind::Frame, 6);
  add("Option2", Kind::Option, 8, "Frame1");
  add("Option1", Kind::Option, 7, "Frame1");
  add("Text3", Kind::TextBox, 4);
  add("Text2", Kind::TextBox, 3);
  add("Command1", Kind::Button, 2);
  add("Text1", Kind::TextBox, 1);
  add("Check1", Kind::CheckBox, 5);
  ui::registerWindow(design);

  ui::Window& window = ui::window("Ordered");
  std::map<const QWidget*, std::string> names;
  // Maps widgets back to names, and so also tells the design's controls from other widgets in Qt's
  // focus chain.
  for (const auto& control : window.controls())
    names[control->widget()] = std::string(control->name());
  window.show();
  // Lets the showing take effect before the test asks which widget has the focus.
  QApplication::processEvents();
  EXPECT_EQ(names[window.widget().focusWidget()], "Text1");
  std::vector<std::string> order;
  QWidget* widget = ui::control("Ordered.Text1").widget();
  // Qt's focus chain is a ring, so the walk needs its own end: seven names found, which is the
  // nine controls less the label and the frame, or 100 steps if some are missing.
  for (int step = 0; step < 100 && order.size() < 7; ++step, widget = widget->nextInFocusChain())
    if ((widget->focusPolicy() & Qt::TabFocus) && names.contains(widget))
      order.push_back(names[widget]);
  EXPECT_EQ(order, (std::vector<std::string>{"Text1", "Command1", "Text2", "Text3", "Check1",
                                             "Option1", "Option2"}));
}

// Stands outside the fixture, so it puts back the sink and the title itself; the sink refers to
// the local `seen` and must not outlive it. The sink's return value becomes the answer of
// messageBox. The first call gives neither buttons nor title and so shows the defaults, Ok and
// "Zendavo"; the second shows that a title of its own wins.
TEST(MessageBox, GoesToTheSinkWithTheDefaultTitle) {
  ui::setDefaultTitle("Zendavo");
  std::vector<ui::Message> seen;
  ui::setMessageSink([&](const ui::Message& message) {
    seen.push_back(message);
    return message.buttons == ui::Buttons::YesNo ? ui::Answer::No : ui::Answer::Ok;
  });
  EXPECT_EQ(ui::messageBox("lotfan autocad ra baz konid"), ui::Answer::Ok);
  EXPECT_EQ(ui::messageBox("Save?", ui::Buttons::YesNo, "Question"), ui::Answer::No);
  ui::setMessageSink({});
  ui::setDefaultTitle({});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, "Zendavo");
  EXPECT_EQ(seen[0].buttons, ui::Buttons::Ok);
  EXPECT_EQ(seen[1].title, "Question");
}

}  // namespace
