#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QWheelEvent>
#include <algorithm>
#include <fstream>

#include "platform/cad/window.h"
#include "tests/cad/cad_fixture.h"
#include "tests/cad/pictures.h"
#include "tests/support/dxf_read_back.h"

namespace {

using namespace platform::cad;
using ::testing::HasSubstr;

// The window needs a Qt application; one serves every test of the process and lasts to
// its end (Qt must not be torn down among the other statics).
void ensureQt() {
  static int argc = 1;
  static char name[] = "test_cad";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

class WindowTest : public CadTest {
 protected:
  void SetUp() override {
    ensureQt();
    CadTest::SetUp();
    cad().setVisible(true);
  }
  void TearDown() override {
    setFileChooser({});
    CadTest::TearDown();
  }
  static Application& cad() { return *Application::newest(kRelease); }
  static Window& window() { return *cad().window(); }
  static QString commandLine() { return window().findChild<QPlainTextEdit*>()->toPlainText(); }
  // Answers the next file dialogs with `file`.
  static void answerWith(const std::filesystem::path& file) {
    setFileChooser([file](const QString&, const QString&, const QString&) { return file; });
  }
};

TEST_F(WindowTest, VisibleShowsTheWindowClosingHidesItAndTheNextVisibleShowsItAgain) {
  ASSERT_NE(cad().window(), nullptr);
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(window().windowTitle(), "CAD acad2019-64 - [Drawing1]");

  window().close();
  EXPECT_FALSE(window().isVisible());
  EXPECT_FALSE(cad().visible());

  Window* first = cad().window();
  cad().setVisible(true);
  EXPECT_EQ(cad().window(), first);
  EXPECT_TRUE(window().isVisible());
  cad().setVisible(false);
  EXPECT_FALSE(window().isVisible());
}

// Closing the window does not leave the user without the drawing: what is drawn next shows
// it again, zoomed to the drawing. Only the application's Visible keeps it hidden.
TEST_F(WindowTest, AWindowTheUserClosedComesBackZoomedWhenEntitiesAreAdded) {
  polyline({0, 0, 1, 1});
  window().view().view();
  window().close();
  document().utility().prompt("nothing drawn yet");
  polyline({0, 0, 2, 2});
  EXPECT_TRUE(window().isVisible());
  EXPECT_TRUE(cad().visible());
  EXPECT_DOUBLE_EQ(window().view().view().centreX, 1);

  window().close();
  document().utility().prompt("nothing drawn yet");
  EXPECT_FALSE(window().isVisible());
  polyline({0, 0, 100, 50});
  EXPECT_TRUE(window().isVisible());
  EXPECT_DOUBLE_EQ(window().view().view().centreX, 50);

  cad().setVisible(false);
  polyline({0, 0, 10, 10});
  EXPECT_FALSE(window().isVisible());
  EXPECT_FALSE(cad().visible());
}

TEST_F(WindowTest, AddedEntitiesZoomTheViewToTheirExtentsAndPromptsReachTheCommandLine) {
  document().utility().prompt(" Zendavo! ");
  polyline({0, 0, 100, 50});
  const View& view = window().view().view();
  EXPECT_DOUBLE_EQ(view.centreX, 50);
  EXPECT_DOUBLE_EQ(view.centreY, 25);
  const QRectF shown =
      view.transform(window().view().size()).inverted().mapRect(QRectF(window().view().rect()));
  EXPECT_LE(shown.left(), 0);
  EXPECT_GE(shown.right(), 100);
  EXPECT_THAT(commandLine().toStdString(), HasSubstr(" Zendavo! "));
}

TEST_F(WindowTest, WheelZoomsAtThePointerAndTheMiddleButtonPans) {
  polyline({0, 0, 10, 10});
  DrawingView& canvas = window().view();
  const QPointF pointer(100, 80);
  const auto underPointer = [&] {
    return canvas.view().transform(canvas.size()).inverted().map(pointer);
  };
  const QPointF before = underPointer();
  const double scale = canvas.view().scale;
  QWheelEvent wheel(pointer, canvas.mapToGlobal(pointer), {}, {0, 120}, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&canvas, &wheel);
  EXPECT_DOUBLE_EQ(canvas.view().scale, scale * 1.25);
  EXPECT_NEAR(underPointer().x(), before.x(), 1e-9);
  EXPECT_NEAR(underPointer().y(), before.y(), 1e-9);

  const View zoomed = canvas.view();
  const auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButton button,
                         Qt::MouseButtons held) {
    QMouseEvent event(type, at, canvas.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &event);
  };
  mouse(QEvent::MouseButtonPress, {100, 100}, Qt::MiddleButton, Qt::MiddleButton);
  mouse(QEvent::MouseMove, {130, 80}, Qt::NoButton, Qt::MiddleButton);
  mouse(QEvent::MouseButtonRelease, {130, 80}, Qt::MiddleButton, Qt::NoButton);
  mouse(QEvent::MouseMove, {200, 200}, Qt::NoButton, Qt::NoButton);
  EXPECT_DOUBLE_EQ(canvas.view().centreX, zoomed.centreX - 30 / zoomed.scale);
  EXPECT_DOUBLE_EQ(canvas.view().centreY, zoomed.centreY - 20 / zoomed.scale);
}

// The current folder is a folder of the test's own.
class WindowFilesTest : public WindowTest {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    std::filesystem::current_path(before_);
  }
  static void choose(const char* path) {
    QAction* item = window().menuItem(path);
    ASSERT_NE(item, nullptr) << path;
    item->trigger();
  }
  static std::string start(const std::filesystem::path& file, size_t length) {
    std::ifstream in(file, std::ios::binary);
    std::string text(length, '\0');
    in.read(text.data(), static_cast<std::streamsize>(length));
    return text;
  }

  const std::filesystem::path before_ = std::filesystem::current_path();
  const std::filesystem::path folder_ = std::filesystem::absolute(scratchPath("window-files"));
};

TEST_F(WindowFilesTest, SaveWritesUnderTheDrawingsNameAndTheOtherItemsAskForTheFile) {
  drawEveryKind();
  choose("File/Save");
  EXPECT_TRUE(std::filesystem::exists("Drawing1.dxf"));
  EXPECT_EQ(window().windowTitle().toStdString(),
            "CAD acad2019-64 - [" + (folder_ / "Drawing1.dxf").string() + "]");
  EXPECT_THAT(commandLine().toStdString(),
              HasSubstr("Drawing written to " + (folder_ / "Drawing1.dxf").string()));

  answerWith({});  // cancelled
  choose("File/Save As...");
  answerWith("plan");
  choose("File/Save As...");
  EXPECT_EQ(document().path(), folder_ / "plan.dxf");
  answerWith("plan.png");
  choose("File/Export as PNG...");
  EXPECT_FALSE(QImage("plan.png").isNull());
  answerWith("plan");
  choose("File/Export as PDF...");
  EXPECT_EQ(start("plan.pdf", 5), "%PDF-");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 4);

  answerWith(folder_ / "no-such-folder" / "plan.png");
  choose("File/Export as PNG...");
  EXPECT_THAT(commandLine().toStdString(), HasSubstr("could not be written"));
}

// A plot on white paper: the ground white, and white, which stands for black on the dark
// ground, printed black. The command line says where each export went, or why it did not.
TEST_F(WindowFilesTest, ExportAsPdfPlotsOnWhitePaperAndSaysWhereItWentOrWhyNot) {
  polyline({0, 0, 10, 0}).setWidth(0, 6, 6);  // layer "0", white
  answerWith("plot.pdf");
  choose("File/Export as PDF...");
  EXPECT_THAT(commandLine().toStdString(),
              HasSubstr("Exported to " + (folder_ / "plot.pdf").string()));
  bool ok = false;
  outputOf("pdftoppm -r 10 -singlefile plot.pdf page", ok);
  ASSERT_TRUE(ok);
  const QImage page("page.ppm");
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(page.pixelColor(page.width() - 1, page.height() - 1), QColor(Qt::white));
  EXPECT_EQ(page.pixelColor(page.width() / 2, page.height() / 2), QColor(Qt::black));

  const std::filesystem::path missing = folder_ / "no-such-folder" / "plot.pdf";
  answerWith(missing);
  choose("File/Export as PDF...");
  EXPECT_THAT(commandLine().toStdString(),
              HasSubstr("The document could not be written to " + missing.string() + ": "));
  EXPECT_THAT(commandLine().toStdString(), HasSubstr("no such file or directory"));
}

// As a monochrome plot style plots: every colour of the layers is black on the white page.
// Rendered without smoothing, the page holds no other colour.
TEST_F(WindowFilesTest, ExportAsPdfPlotsEveryColourBlack) {
  drawEveryKind();
  answerWith("plot.pdf");
  choose("File/Export as PDF...");
  bool ok = false;
  outputOf("pdftoppm -r 30 -aa no -aaVector no -singlefile plot.pdf page", ok);
  ASSERT_TRUE(ok);
  const QImage page("page.ppm");
  ASSERT_FALSE(page.isNull());
  int black = 0, other = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const QColor colour = page.pixelColor(x, y);
      black += colour == Qt::black;
      other += colour != Qt::black && colour != Qt::white;
    }
  }
  EXPECT_GT(black, 0);
  EXPECT_EQ(other, 0);
}

// File > New starts an empty drawing from the template and makes it the active one; the
// drawing before it stays open and is saved at the end to the first free DrawingN.dxf, and
// the new one, with nothing drawn into it, is not.
TEST_F(WindowFilesTest, NewStartsAnEmptyDrawingFromTheTemplateAndTheEndSavesTheOneBefore) {
  Application::setDrawingTemplate(kTemplate);
  polyline({0, 0, 1, 1});
  const Document& before = document();
  choose("File/New");
  const Document* made = Application::activeDrawing(kRelease);
  ASSERT_NE(made, &before);
  EXPECT_TRUE(made->entities().empty());
  EXPECT_NE(made->findDimensionStyle("913"), nullptr);
  EXPECT_EQ(window().windowTitle(), "CAD acad2019-64 - [Drawing2]");
  EXPECT_EQ(Application::drawings(), (std::vector<const Document*>{&before, made}));

  Application::saveChangedDrawings();
  EXPECT_EQ(before.path(), folder_ / "Drawing1.dxf");
  EXPECT_TRUE(made->path().empty());
  const std::vector<std::filesystem::directory_entry> files{
      std::filesystem::directory_iterator(folder_), {}};
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path(), before.path());
}

// Far apart, two circles span more than the largest number: the view still has a middle and
// a scale that are numbers.
TEST_F(WindowTest, ADrawingSpanningMoreThanTheLargestNumberIsStillFitted) {
  space().addCircle({-1.7e308, 1e308, 0}, 1);
  space().addCircle({1.7e308, 1.7e308, 0}, 1);
  const View& view = window().view().view();
  EXPECT_EQ(view.centreX, 0);
  EXPECT_DOUBLE_EQ(view.centreY, 1.35e308);
  EXPECT_GT(view.scale, 0);
}

// The window draws what the writer writes: a dimension whose style makes its drawn block
// larger than any number is left out.
TEST_F(WindowTest, AnEntityThatCannotBeWrittenIsNotDrawn) {
  const auto drawLine = [] {
    const std::vector<double> xy{0, 0, 1, 1};
    Application::activeDrawing(kRelease)->modelSpace().addLightWeightPolyline(xy);
  };
  const DrawingTemplate withVastDimensions{{}, {}, {{"vast", "Standard", 1e308}}};
  cad().open(Document::fromTemplate(withVastDimensions));
  drawLine();
  const QImage plain = window().view().image();
  cad().open(Document::fromTemplate(withVastDimensions));
  drawLine();
  Application::activeDrawing(kRelease)
      ->modelSpace()
      .addDimAligned({0, 0, 0}, {1, 0, 0}, {0.5, 0.5, 0})
      .setStyleName("vast");
  EXPECT_TRUE(window().view().image() == plain);
}

TEST_F(WindowTest, EveryKindOfEntityIsDrawnAsTheReferenceShowsIt) {
  drawEveryKind();
  const std::filesystem::path picture = scratchPath("every-kind.png");
  window().exportPng(picture);
  EXPECT_LT(differenceFromReference(picture, "every-kind.png"), kPictureLimit);
}

// The comparison sees geometry: with one dimension moved, the view as before, the picture is
// not the same.
TEST_F(WindowTest, APictureWithOneEntityMovedIsNotTheSame) {
  drawEveryKind();
  const Extents drawn = extentsOf(document());
  const QImage before = window().view().image();
  const auto& entities = document().entities();
  const auto dimension = std::find_if(entities.rbegin(), entities.rend(), [](const auto& entity) {
    return entity->kind() == EntityKind::Dimension;
  });
  ASSERT_NE(dimension, entities.rend());
  (*dimension)->rotate({5, -1000, 0}, -0.4 / 1000);  // about a point far below: a move to the right
  window().view().zoomTo(drawn);
  EXPECT_GT(pictureDifference(window().view().image(), before), kPictureLimit);
}

// A text's face comes from its style's font file, whatever face the platform gives by
// default; a style whose file the machine lacks is drawn in DejaVu Sans, from its file.
TEST_F(WindowTest, ATextTakesTheFaceOfItsStylesFileOrDejaVuSans) {
  const DrawingTemplate styles{{},
                               {{"plain", "DejaVuSans.ttf"},
                                {"lacking", "no-such-face.ttf"},
                                {"bold", "DejaVuSans-Bold.ttf"}},
                               {}};
  const auto drawnIn = [&](const char* style) {
    open(Document::fromTemplate(styles));
    cad().setVisible(true);
    space().addText("Zendavo 4%%c20", {0, 0, 0}, 1).setStyleName(style);
    return window().view().image();
  };
  const QFont platformDefault = QGuiApplication::font();
  QGuiApplication::setFont(QFont("DejaVu Serif"));
  const QImage plain = drawnIn("plain");
  EXPECT_TRUE(drawnIn("lacking") == plain);
  EXPECT_FALSE(drawnIn("bold") == plain);
  QGuiApplication::setFont(platformDefault);
}

}  // namespace
