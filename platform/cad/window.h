#pragma once

// The CAD application's window: the active drawing's model space, zoomed to its extents
// whenever entities have been added, with the wheel zooming at the pointer and the middle
// button panning; the command line below it; File > New, Save, Save As, Export as PNG and
// PDF. Closed by the user, it is hidden, and shows itself again when entities are added.

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/cad/painting.h"

class QPlainTextEdit;

namespace platform::cad {

// Asks for the file that a menu item writes: the dialog's title, the file offered and the
// filter; an empty path when the user cancels. Replaceable, so that tests can answer.
using FileChooser = std::function<std::filesystem::path(
    const QString& title, const QString& offered, const QString& filter)>;
// An empty chooser restores the file dialog.
void setFileChooser(FileChooser chooser);

class DrawingView : public QWidget {
 public:
  explicit DrawingView(QWidget* parent);
  void setDrawing(const Document* drawing);
  // What the view shows; zoomed to the extents first when entities have been added since
  // it last looked (only then, so that adding entities one by one stays cheap) or the view
  // was resized.
  const View& view();
  // Whether entities have been added since the view last looked.
  bool entitiesAdded() const;
  // Shows the part of the drawing within `extents`, as a window zoom does.
  void zoomTo(const Extents& extents);
  QImage image();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  const Document* drawing_ = nullptr;
  size_t entitiesSeen_ = 0;
  bool resized_ = false;
  View view_;
  std::optional<QPointF> panFrom_;
};

class Window : public QMainWindow {
 public:
  // `shown` is told when the user closes the window (false) and when it shows itself again
  // (true); `startNewDrawing` when the user chooses File > New.
  Window(std::string title, std::function<void(bool)> shown, std::function<void()> startNewDrawing);
  ~Window() override;

  // Shows `drawing` (the application's active one) and follows its changes.
  void setDrawing(Document* drawing);
  // The menu item at "File/Save", "File/Export as PNG..." and so on, or nullptr.
  QAction* menuItem(const QString& path) const;

  DrawingView& view() const { return *view_; }

  void exportPng(const std::filesystem::path& file);
  void exportPdf(const std::filesystem::path& file);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void drawingChanged();
  void showAgainWhenDrawnInto();
  void save();
  void saveAs();
  // The file that a file dialog of the window offers, with `extension`.
  QString offered(const std::string& extension) const;
  void exportAs(const QString& title, const QString& filter, const QString& extension,
                void (Window::*write)(const std::filesystem::path&));
  // Runs a file action; a failure is said on the command line.
  void attempt(const std::function<void()>& action);

  std::string title_;
  std::function<void(bool)> shown_;
  bool closedByTheUser_ = false;
  Document* drawing_ = nullptr;
  DrawingView* view_;
  QPlainTextEdit* commandLine_;
  size_t linesShown_ = 0;
};

}  // namespace platform::cad
