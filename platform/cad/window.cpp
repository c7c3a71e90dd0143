/*
 * Shows one drawing in a view that pans and zooms above a read-only log of its prompts, and
 * exports it as PNG or PDF. The window observes the drawing: a change appends the prompts not yet
 * shown and schedules a repaint, and painting fetches the view, which is first refitted if the
 * entity count differs or the widget was resized. Menu actions that write files run through one
 * wrapper that turns a Failure into a line of the log. Window and view hold bare pointers to the
 * drawing, so it must stay alive until setDrawing replaces it or the window is gone.
 */
#include "platform/cad/window.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "platform/cad/faces.h"
#include "platform/runtime/file_saving.h"

namespace platform::cad {
namespace {

FileChooser& fileChooser() {
  static FileChooser chooser;
  return chooser;
}

std::filesystem::path chooseFile(const QString& title, const QString& offered,
                                 const QString& filter) {
  // Cancelling the dialog gives an empty string and so an empty path, which the callers take as
  // "do nothing".
  if (fileChooser()) return fileChooser()(title, offered, filter);
  return QFileDialog::getSaveFileName(nullptr, title, offered, filter).toStdString();
}

// The caption without its mnemonic marker, as a path names it.
QString plainCaption(const QAction* action) {
  return action->text().remove('&');
}

constexpr int kCommandLines = 4;
// The command line is dark like model space, a shade lighter.
const QColor kCommandLineGround(48, 56, 66);
const QColor kCommandLineText(220, 224, 228);

// Writes an export's bytes to `file`; a failure gives the system's reason.
void writeExport(const std::string& what, const std::filesystem::path& file,
                 const QByteArray& bytes) {
  try {
    saveFile(file, [&](std::ostream& out) { out.write(bytes.constData(), bytes.size()); }, {});
  } catch (const Failure& failure) {
    // Rethrown as a Failure, the one type that attempt() catches and shows.
    throw Failure(what + " could not be written to " + file.string() + ": " + failure.what());
  }
}

}  // namespace

void setFileChooser(FileChooser chooser) {
  fileChooser() = std::move(chooser);
}

// ---------------------------------------------------------------- the view

DrawingView::DrawingView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(200, 150);
  // Moves then arrive only while a button is held, which is all that panning needs.
  setMouseTracking(false);
}

void DrawingView::setDrawing(const Document* drawing) {
  drawing_ = drawing;
  // With nothing counted as seen, a drawing that has entities is fitted at the next view().
  entitiesSeen_ = 0;
  update();
}

const View& DrawingView::view() {
  // Only the count is compared, so a removal refits too, while a change that keeps the count
  // leaves the user's zoom alone.
  if (drawing_ && (entitiesAdded() || resized_)) {
    entitiesSeen_ = drawing_->entities().size();
    resized_ = false;
    view_ = View::fitting(extentsOf(*drawing_), size());
  }
  return view_;
}

bool DrawingView::entitiesAdded() const {
  return drawing_ && drawing_->entities().size() != entitiesSeen_;
}

void DrawingView::zoomTo(const Extents& extents) {
  // Marks the present entities and size as dealt with; otherwise the next view() would replace the
  // requested part with the full extents.
  if (drawing_) entitiesSeen_ = drawing_->entities().size();
  resized_ = false;
  view_ = View::fitting(extents, size());
  update();
}

QImage DrawingView::image() {
  QImage image(size(), QImage::Format_RGB32);
  QPainter painter(&image);
  if (drawing_) paintDrawing(painter, *drawing_, view(), size());
  return image;
}

void DrawingView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (drawing_)
    paintDrawing(painter, *drawing_, view(), size());
  else
    painter.fillRect(rect(), kModelSpaceGround);
}

// The point under the pointer stays where it is.
void DrawingView::wheelEvent(QWheelEvent* event) {
  const QPointF pointer = event->position();
  // Taken before the scale changes; view() also carries out any pending fit, which would otherwise
  // undo this zoom at the next paint.
  const QPointF fixed = view().transform(size()).inverted().map(pointer);
  // A wheel notch is 120: one forward multiplies the scale by 1.25, one back by 0.8, and finer
  // wheels give fractions of a step.
  view_.scale *= std::pow(1.25, event->angleDelta().y() / 120.0);
  // In a view 400 wide centred on 0 at scale 50, a pointer at 300 is over 2; at scale 62.5 the
  // centre becomes 2 - 100 / 62.5 = 0.4. The y line has the opposite sign because y runs upwards
  // in the drawing.
  view_.centreX = fixed.x() - (pointer.x() - width() / 2.0) / view_.scale;
  view_.centreY = fixed.y() + (pointer.y() - height() / 2.0) / view_.scale;
  update();
}

void DrawingView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) panFrom_ = event->position();
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
  if (!panFrom_) return;
  const QPointF moved = event->position() - *panFrom_;
  // Called for its effect: a fit still pending must happen before the shift, or the next paint
  // would discard it.
  view();
  view_.centreX -= moved.x() / view_.scale;
  view_.centreY += moved.y() / view_.scale;
  // Each move is measured from the last one, not from the press.
  panFrom_ = event->position();
  update();
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) panFrom_.reset();
}

void DrawingView::resizeEvent(QResizeEvent*) {
  // The fit itself waits for the next view(), so a run of resizes costs one fit per paint.
  resized_ = true;
  update();
}

// ---------------------------------------------------------------- the window

Window::Window(std::string title, std::function<void(bool)> shown,
               std::function<void()> startNewDrawing)
    : title_(std::move(title)), shown_(std::move(shown)) {
  // Closing only hides this window, so it must not end the application.
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* centre = new QWidget(this);
  auto* layout = new QVBoxLayout(centre);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  view_ = new DrawingView(centre);
  commandLine_ = new QPlainTextEdit(centre);
  commandLine_->setReadOnly(true);
  QPalette dark = commandLine_->palette();
  dark.setColor(QPalette::Base, kCommandLineGround);
  dark.setColor(QPalette::Text, kCommandLineText);
  commandLine_->setPalette(dark);
  commandLine_->setFont(commandLineFace());
  commandLine_->setFixedHeight(
      static_cast<int>(QFontMetrics(commandLine_->font()).lineSpacing() * kCommandLines + 12));
  // The stretch gives the view all the height the command line leaves.
  layout->addWidget(view_, 1);
  layout->addWidget(commandLine_);
  setCentralWidget(centre);

  struct Item {
    const char* caption;
    std::function<void()> chosen;
  };
  const Item kFileMenu[] = {
      {"&New", std::move(startNewDrawing)},
      {"&Save", [this] { save(); }},
      {"Save &As...", [this] { saveAs(); }},
      {"Export as &PNG...",
       [this] { exportAs("Export as PNG", "PNG pictures (*.png)", ".png", &Window::exportPng); }},
      {"Export as P&DF...",
       [this] { exportAs("Export as PDF", "PDF documents (*.pdf)", ".pdf", &Window::exportPdf); }},
  };
  QMenu* file = menuBar()->addMenu("&File");
  for (const Item& item : kFileMenu) file->addAction(item.caption, this, item.chosen);
  resize(1200, 800);
  setWindowTitle(QString::fromStdString(title_));
}

Window::~Window() {
  // The observer captures this window and would otherwise be called after its destruction.
  if (drawing_) drawing_->setObserver({});
}

void Window::setDrawing(Document* drawing) {
  if (drawing_) drawing_->setObserver({});
  drawing_ = drawing;
  // Starting from zero makes drawingChanged() list the new drawing's prompts from the first.
  linesShown_ = 0;
  commandLine_->clear();
  if (drawing_) {
    drawing_->setObserver([this] {
      showAgainWhenDrawnInto();
      drawingChanged();
    });
  }
  view_->setDrawing(drawing_);
  drawingChanged();
}

// At the moment the view would zoom to the drawing, so that a window the user closed does not
// leave the drawing unseen.
void Window::showAgainWhenDrawnInto() {
  // A hidden view is not painted, so its new entities stay unseen until this check. Showing the
  // window clears the flag in showEvent(), so later changes do not raise it again.
  if (!closedByTheUser_ || !view_->entitiesAdded()) return;
  show();
  raise();
  if (shown_) shown_(true);
}

void Window::drawingChanged() {
  const std::string name = drawing_ ? drawing_->name() : std::string();
  setWindowTitle(QString::fromStdString(title_ + (name.empty() ? "" : " - [" + name + "]")));
  if (drawing_) {
    const auto& lines = drawing_->prompts();
    // The count carries over between calls, so only new prompts are appended.
    for (; linesShown_ < lines.size(); ++linesShown_)
      commandLine_->appendPlainText(QString::fromStdString(lines[linesShown_]));
  }
  view_->update();
}

// Goes down one menu per caption: "File/Save" finds File in the menu bar, then Save among its
// items. A caption below an item without a menu finds nothing.
QAction* Window::menuItem(const QString& path) const {
  const QStringList captions = path.split('/');
  QList<QAction*> actions = menuBar()->actions();
  QAction* found = nullptr;
  for (const QString& caption : captions) {
    found = nullptr;
    for (QAction* action : actions)
      if (plainCaption(action) == caption) found = action;
    if (!found) return nullptr;
    actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
  }
  return found;
}

void Window::attempt(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    commandLine_->appendPlainText(failure.what());
  }
}

void Window::save() {
  if (drawing_) attempt([this] { drawing_->save(); });
}

// Beside the drawing's file or, for a drawing never written, in the folder new drawings go to
// (the workbook's), under the drawing's name: where the engineer's work is, rather than the
// current folder.
QString Window::offered(const std::string& extension) const {
  if (!drawing_) return {};
  return QString::fromStdString(drawing_->proposedFile().replace_extension(extension).string());
}

void Window::saveAs() {
  if (!drawing_) return;
  std::filesystem::path file =
      chooseFile("Save Drawing As", offered(".dxf"), "DXF drawings (*.dxf)");
  if (file.empty()) return;
  // "plan" becomes "plan.dxf"; a name with an extension of its own is kept.
  if (!file.has_extension()) file += ".dxf";
  attempt([&] { drawing_->saveAs(file); });
}

void Window::exportAs(const QString& title, const QString& filter, const QString& extension,
                      void (Window::*write)(const std::filesystem::path&)) {
  std::filesystem::path file = chooseFile(title, offered(extension.toStdString()), filter);
  if (file.empty()) return;
  if (!file.has_extension()) file += extension.toStdString();
  std::error_code unnamed;  // the current folder: keep the name as given
  // Makes the message below name the full path; the error code overload does not throw.
  if (const auto full = std::filesystem::absolute(file, unnamed); !unnamed) file = full;
  attempt([&] {
    (this->*write)(file);
    // Reached only if the write did not throw.
    commandLine_->appendPlainText(QString::fromStdString("Exported to " + file.string()));
  });
}

void Window::exportPng(const std::filesystem::path& file) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  view_->image().save(&buffer, "PNG");
  writeExport("The picture", file, bytes);
}

// The view as it stands, plotted in black on an A3 page across of white paper.
void Window::exportPdf(const std::filesystem::path& file) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block ends the painter and then the writer, which completes the PDF in the buffer
    // before its bytes are written to the file.
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QPageSize::A3));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setPageMargins({});
    QPainter painter(&pdf);
    const QSizeF page(pdf.width(), pdf.height());
    View view = view_->view();
    // The smaller ratio keeps everything in the view on the page: a view of 800 by 400 on a page
    // of 8000 by 6000 is scaled by 10, not 15. The view is a copy, so the screen keeps its zoom.
    view.scale *= std::min(page.width() / view_->width(), page.height() / view_->height());
    if (drawing_)
      paintDrawing(painter, *drawing_, view, page, Ground::Paper);
    else
      painter.fillRect(QRectF(QPointF(), page), Qt::white);
  }
  writeExport("The document", file, bytes);
}

void Window::closeEvent(QCloseEvent* event) {
  event->accept();
  closedByTheUser_ = true;
  if (shown_) shown_(false);
}

void Window::showEvent(QShowEvent* event) {
  // Any showing counts, whether by the program or by showAgainWhenDrawnInto().
  closedByTheUser_ = false;
  QMainWindow::showEvent(event);
}

}  // namespace platform::cad
