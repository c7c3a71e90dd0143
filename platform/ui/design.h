#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Windows as designed: tables of controls with their places in twips, captions and
// designed values. A window is built from its design whenever it is loaded.
namespace platform::ui {

inline constexpr int kTwipsPerPixel = 15;

// A place in twips: from the top-left corner of the client area or of the frame.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// A line shape's two ends, in twips.
struct LineEnds {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

enum class Kind { Button, CheckBox, Option, TextBox, Label, Frame, Image, ComboBox, Line, Menu };

enum class Align { Left, Centre, Right };

// A designed colour: one of the desktop's own, which follow its palette, or a fixed one.
struct Colour {
  enum class Source { Platform, Workspace, HighlightText, Fixed };
  Source source = Source::Platform;
  std::uint32_t rgb = 0;  // 0xRRGGBB, for Fixed

  static constexpr Colour fixed(std::uint32_t value) { return {Source::Fixed, value}; }
};
inline constexpr Colour kWorkspace{Colour::Source::Workspace};
inline constexpr Colour kHighlightText{Colour::Source::HighlightText};

// Empty family and zero size keep the window's font.
struct Font {
  std::string_view family = {};
  double points = 0;
  bool bold = false;
};

// The fonts the windows were designed in; the platform brings metric-compatible copies,
// so designed places fit their captions. A window whose design names no font is drawn in
// MS Sans Serif.
inline constexpr Font kMsSansSerif{.family = "MS Sans Serif", .points = 8.25};
inline constexpr Font kTahoma{.family = "Tahoma", .points = 8.25};

struct ControlDesign {
  std::string name = {};
  Kind kind = Kind::Label;
  Rect place = {};
  // Caption, or the designed text of a text box or combo box.
  std::string_view caption = {};
  // What a picture button or image shows in place of its picture.
  std::string_view face = {};
  // The frame that holds the control, or the menu that holds a menu item; empty: the window.
  std::string container = {};
  int value = 0;  // check box 0, 1 or 2; option button 0 or 1
  bool enabled = true;
  bool visible = true;
  int tabIndex = -1;  // keyboard order; unset ones follow in table order
  int maxLength = 0;  // text box: typed text is cut there; 0 is no limit
  Align align = Align::Left;
  Colour foreground = {};
  Colour background = {};
  Font font = {};
  bool isDefault = false;                    // Enter presses it
  bool isCancel = false;                     // Esc presses it
  std::string_view shortcut = {};            // menu item, such as "Ctrl+B"
  LineEnds ends = {};                        // line shape
  std::vector<std::string_view> items = {};  // combo box list
};

// Words and strokes of a window's background picture, drawn behind its controls.
struct PictureText {
  Rect place = {};
  std::string_view text = {};
  Font font = {};
  Align align = Align::Left;
  Colour colour = {};
};

struct PictureLine {
  LineEnds ends = {};
  Colour colour = {};
  int pixels = 1;
};

enum class Border { None, FixedSingle, Sizable, FixedDialog };

enum class Placement { Designed, CentreScreen };

struct WindowDesign {
  std::string name = {};
  std::string_view caption = {};
  int width = 0, height = 0;  // client area, twips
  Placement placement = Placement::CentreScreen;
  int left = 0, top = 0;  // twips, when placed as designed
  Border border = Border::Sizable;
  bool minButton = false;
  bool maxButton = false;
  bool enabled = true;
  bool taskbar = true;
  // The main window: closing it ends the program instead of unloading it.
  bool main = false;
  Colour background = {};
  Font font = kMsSansSerif;
  std::vector<PictureText> pictureTexts = {};
  std::vector<PictureLine> pictureLines = {};
  std::vector<ControlDesign> controls = {};
};

}  // namespace platform::ui
