#pragma once

// The CAD application stand-in: the automation members that the drawings call,
// with the behaviour they rely on. Every call can be journaled; every entity keeps
// its geometry so that the drawing can be written out as DXF.

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/runtime/failure.h"
#include "platform/runtime/file_saving.h"

namespace platform::cad {

struct Point {
  double x = 0, y = 0, z = 0;
  bool operator==(const Point&) const = default;
};

// The release binding of a deliverable: a running instance answers only its own
// application interface; a new instance is started by the application class.
struct Release {
  std::string name;
  std::string applicationClass;
  std::string applicationInterface;
};

// ---------------------------------------------------------------- journal

using Argument = std::variant<double, bool, std::string, Point, std::vector<double>>;
using Arguments = std::vector<Argument>;

struct Call {
  std::string object;  // "Application", "Document", "ModelSpace", "Utility", "Polyline", ...
  int entity = 0;      // the entity called, by its number in its drawing (1, 2, ...)
  std::string member;  // "AddText", "Layer", "ScaleEntity", ...
  Arguments arguments;
  int result = 0;  // the entity that the call made (Add..., Mirror, Offset)
  bool failed = false;

  // Readable form for tests: `Polyline#3.SetBulge(1, -0.7)`,
  // `ModelSpace.AddCircle((1, 2, 0), 0.5) -> #4`, `Text#2.StyleName("413") failed`.
  std::string text() const;
  // One JSON object: {"object":..,"entity":..,"member":..,"arguments":[..],"result":..,
  // "failed":..}; entity and result only when there is one.
  std::string json() const;
};

// The calls in order. Off unless a test or the test driver turns it on: a call is only
// described when it is kept, and kept calls never move.
class Journal {
 public:
  void setKeeping(bool on) { keeping_ = on; }
  bool keeping() const { return keeping_; }
  // Keeps the call that `describe` gives; `describe` runs only while keeping.
  template <class Describe>
  void record(Describe&& describe) {
    if (keeping_) calls_.push_back(std::forward<Describe>(describe)());
  }
  // Runs `action` on `call` and keeps the call, marked failed when the action fails.
  template <class Action>
  decltype(auto) keepAround(Call call, Action&& action) {
    try {
      decltype(auto) out = action(call);
      calls_.push_back(std::move(call));
      return out;
    } catch (const Failure&) {
      call.failed = true;
      calls_.push_back(std::move(call));
      throw;
    }
  }
  const std::deque<Call>& calls() const { return calls_; }
  std::vector<std::string> texts() const;
  void clear() { calls_.clear(); }
  // One JSON object per line.
  void writeJsonLines(std::ostream& out) const;

 private:
  bool keeping_ = false;
  std::deque<Call> calls_;
};

// ---------------------------------------------------------------- tables

struct Layer {
  std::string name;
  int colour = 7;  // ACI colour number
};

struct TextStyle {
  std::string name;
  std::string font;  // a font file the machine has, e.g. "DejaVuSans.ttf"
  double widthFactor = 1;
};

struct DimensionStyle {
  std::string name;
  std::string textStyle = "Standard";
  double textHeight = 0.18;
  double arrowSize = 0.18;
  double extensionOffset = 0.0625;
  double extensionBeyond = 0.18;
  double textGap = 0.09;
  int decimals = 2;
};

// What a template adds to a new drawing beside layer "0" and the styles "Standard", in
// its order.
struct DrawingTemplate {
  std::vector<Layer> layers;
  std::vector<TextStyle> textStyles;
  std::vector<DimensionStyle> dimensionStyles;
};

class Document;
class Window;

// ---------------------------------------------------------------- entities
// Entities are made by ModelSpace and owned by their document.

enum class EntityKind { Polyline, Text, Circle, Dimension, Box };

struct Transform;

class Entity {
 public:
  virtual ~Entity() = default;
  Entity& operator=(const Entity&) = delete;

  virtual EntityKind kind() const = 0;
  int number() const { return number_; }
  // The entity as the journal names it: "Text#12".
  std::string name() const;
  const std::string& layer() const { return layer_; }
  Document& document() const { return *document_; }

  // Fails when the document lacks the layer; the entity stays as it was.
  void setLayer(std::string_view name);
  void rotate(const Point& base, double angle);
  // The mirrored copy, same layer and style, added to the same model space.
  Entity& mirror(const Point& a, const Point& b);
  // A factor of 0 or one that is not finite fails.
  void scaleEntity(const Point& base, double factor);
  // Whether every number the entity holds is finite, and every number that the drawing
  // derives from it: its box, the reach of a text, the edges of a wide segment, the circle
  // of an arc, the drawn block of a dimension. A call that would make or change an entity so
  // that it is not fails and leaves the entity as it was; only a dimension style, whose sizes
  // are the drawing's own, can leave a dimension that is not finite.
  bool finite() const { return finite_; }

 protected:
  Entity(Document& document, int number);
  Entity(const Entity&) = default;
  virtual const char* objectName() const = 0;
  virtual void transform(const Transform& t) = 0;
  virtual std::unique_ptr<Entity> clone() const = 0;
  // Journals one member call, with the arguments that `arguments` gives; `action` gives
  // the number of an entity it made, or 0. A failure is journaled and passed on; a success
  // marks the drawing changed.
  template <class Describe, class Action>
  void call(std::string_view member, Describe&& arguments, Action&& action);
  // Adds `copy` to this entity's drawing under the next number.
  Entity& addCopy(std::unique_ptr<Entity> copy) const;
  // Applies `t` when the result is finite; otherwise fails, the entity unchanged.
  void transformFinite(const Transform& t);
  // finite(), worked out afresh from the entity's numbers.
  virtual bool numbersFinite() const = 0;
  // Fails unless `result`, an entity made or changed, is finite: a number too large for the
  // drawing is refused as an argument that is not a number would be.
  static void requireFiniteResult(const Entity& result);
  // After a change that may leave the entity not finite without failing.
  void recheckFinite() { finite_ = numbersFinite(); }

 private:
  friend class Document;

  Document* document_;
  int number_;
  std::string layer_;
  bool finite_ = true;
};

struct Vertex {
  double x = 0, y = 0;
  double bulge = 0;
  double startWidth = 0, endWidth = 0;  // of the segment that starts here
  bool operator==(const Vertex&) const = default;
};

class Polyline : public Entity {
 public:
  EntityKind kind() const override { return EntityKind::Polyline; }
  const std::vector<Vertex>& vertices() const { return vertices_; }
  bool closed() const { return closed_; }
  double elevation() const { return elevation_; }

  void setBulge(int index, double bulge);
  void setWidth(int segment, double startWidth, double endWidth);
  // Offset copies, added to the model space; positive is to the right of travel.
  std::vector<Polyline*> offset(double distance);
  void setClosed(bool closed);

  Polyline(Document& document, int number, std::vector<Vertex> vertices);

 private:
  const char* objectName() const override { return "Polyline"; }
  bool numbersFinite() const override;
  void transform(const Transform& t) override;
  std::unique_ptr<Entity> clone() const override;
  Polyline(const Polyline&) = default;
  void checkIndex(int index) const;
  // Applies `change` to the vertex `index` (in range) when the result is finite; otherwise
  // fails, the polyline unchanged.
  template <class Change>
  void changeVertex(int index, Change&& change);

  std::vector<Vertex> vertices_;
  bool closed_ = false;
  double elevation_ = 0;
};

class Text : public Entity {
 public:
  // A mirrored copy stays readable: it keeps its reading direction and takes the
  // mirrored place by aligning on its other end or its top.
  enum class Alignment { Left, Right };
  enum class Baseline { Bottom, Top };

  EntityKind kind() const override { return EntityKind::Text; }
  const std::string& text() const { return text_; }
  // The point the text is aligned on: its left end on the baseline unless mirrored.
  const Point& insertion() const { return insertion_; }
  Alignment alignment() const { return alignment_; }
  Baseline baseline() const { return baseline_; }
  double height() const { return height_; }
  double rotation() const { return rotation_; }  // radians
  const std::string& styleName() const { return style_; }

  // Fails when the document lacks the text style; the text stays as it was.
  void setStyleName(std::string_view name);

  Text(Document& document, int number, std::string text, const Point& insertion, double height);

 private:
  const char* objectName() const override { return "Text"; }
  bool numbersFinite() const override;
  void transform(const Transform& t) override;
  std::unique_ptr<Entity> clone() const override;
  Text(const Text&) = default;

  std::string text_;
  Point insertion_;
  double height_;
  double rotation_ = 0;
  Alignment alignment_ = Alignment::Left;
  Baseline baseline_ = Baseline::Bottom;
  std::string style_;
};

class Circle : public Entity {
 public:
  EntityKind kind() const override { return EntityKind::Circle; }
  const Point& centre() const { return centre_; }
  double radius() const { return radius_; }

  Circle(Document& document, int number, const Point& centre, double radius);

 private:
  const char* objectName() const override { return "Circle"; }
  bool numbersFinite() const override;
  void transform(const Transform& t) override;
  std::unique_ptr<Entity> clone() const override;
  Circle(const Circle&) = default;

  Point centre_;
  double radius_;
};

class Dimension : public Entity {
 public:
  EntityKind kind() const override { return EntityKind::Dimension; }
  const Point& firstPoint() const { return first_; }
  const Point& secondPoint() const { return second_; }
  const Point& textPosition() const { return textPosition_; }
  double measurement() const;
  const std::string& styleName() const { return style_; }

  // Fails when the document lacks the dimension style; the dimension stays as it was.
  void setStyleName(std::string_view name);

  Dimension(Document& document, int number, const Point& first, const Point& second,
            const Point& textPosition);

 private:
  const char* objectName() const override { return "Dimension"; }
  bool numbersFinite() const override;
  void transform(const Transform& t) override;
  std::unique_ptr<Entity> clone() const override;
  Dimension(const Dimension&) = default;

  Point first_, second_, textPosition_;
  std::string style_;
};

class Box : public Entity {
 public:
  EntityKind kind() const override { return EntityKind::Box; }
  // The eight corners: the bottom face in order round, then the top face above it.
  const std::array<Point, 8>& corners() const { return corners_; }
  Point centre() const;

  Box(Document& document, int number, const Point& origin, double length, double width,
      double height);

 private:
  const char* objectName() const override { return "Box"; }
  bool numbersFinite() const override;
  void transform(const Transform& t) override;
  std::unique_ptr<Entity> clone() const override;
  Box(const Box&) = default;

  std::array<Point, 8> corners_;
};

// ---------------------------------------------------------------- document

class ModelSpace {
 public:
  explicit ModelSpace(Document& document) : document_(document) {}
  Polyline& addLightWeightPolyline(std::span<const double> xy);
  Text& addText(std::string_view text, const Point& insertion, double height);
  Circle& addCircle(const Point& centre, double radius);
  Dimension& addDimAligned(const Point& first, const Point& second, const Point& textPosition);
  // `origin` is the centre of the box, as in the real application.
  Box& addBox(const Point& origin, double length, double width, double height);

 private:
  Document& document_;
};

class Utility {
 public:
  explicit Utility(Document& document) : document_(document) {}
  void prompt(std::string_view text);

 private:
  Document& document_;
};

class Document {
 public:
  // Layer "0", the styles "Standard" and what `drawingTemplate` adds.
  static std::unique_ptr<Document> fromTemplate(const DrawingTemplate& drawingTemplate);
  // Only layer "0" and the styles "Standard".
  static std::unique_ptr<Document> bare();

  ModelSpace& modelSpace();
  Utility& utility();

  const std::vector<Layer>& layers() const { return layers_; }
  const std::vector<TextStyle>& textStyles() const { return textStyles_; }
  const std::vector<DimensionStyle>& dimensionStyles() const { return dimensionStyles_; }
  // The table entry of that name (letter case does not count), or nullptr.
  const Layer* findLayer(std::string_view name) const;
  const TextStyle* findTextStyle(std::string_view name) const;
  const DimensionStyle* findDimensionStyle(std::string_view name) const;
  const std::string& currentLayer() const { return currentLayer_; }
  const std::string& currentTextStyle() const { return currentTextStyle_; }
  const std::string& currentDimensionStyle() const { return currentDimensionStyle_; }

  const std::vector<std::unique_ptr<Entity>>& entities() const { return entities_; }
  // The command-line texts, in order: the prompts and what the application said.
  const std::vector<std::string>& prompts() const { return prompts_; }

  // The name the drawing was made under in this run: "Drawing1", "Drawing2", ...
  const std::string& untitledName() const { return untitledName_; }
  // The name the window shows: the drawing's file once written, else its untitled name.
  std::string name() const;
  // The file the drawing was last written to; empty until then.
  const std::filesystem::path& path() const { return path_; }
  // The drawing's file or, for a drawing never written, its name in the folder for new
  // drawings: where its file dialogs start, and where a failed save says it was to go.
  std::filesystem::path proposedFile() const;
  // Whether the drawing changed since it was made or last written.
  bool changed() const { return changed_; }
  // The file that a save left as another program had changed it, going beside it; empty
  // where none did.
  const std::filesystem::path& leftAsItWas() const { return leftAsItWas_; }
  // File > Save: to the drawing's file, keeping what it held as "<name>.bak"; a drawing
  // never written goes to the first free DrawingN.dxf of the folder for new drawings
  // (Application::setNewDrawingFolder), so that no other drawing is overwritten. A file that
  // another program changed since the drawing was written to it is left as it is, and the
  // drawing goes beside it as "<stem> (Zendavo YYYY-MM-DD HH.MM).dxf" (leftAsItWas). Each
  // save fails after writing when it had to leave entities out (writeDxf), naming them.
  void save();
  // File > Save As: to `file`, which becomes the drawing's file; a file it replaces is kept
  // as "<name>.bak".
  void saveAs(const std::filesystem::path& file);
  // Writes to a new file under the first name that `nameFor` gives that no file has, which
  // becomes the drawing's file; the file written.
  std::filesystem::path saveAsNew(const std::function<std::filesystem::path(int)>& nameFor);

  // Writes the drawing as DXF. An entity that is not finite (Entity::finite) has no form that
  // a reader takes: it alone is left out and the rest written. Gives the entities left out.
  std::vector<const Entity*> writeDxf(std::ostream& out) const;
  std::vector<const Entity*> writeDxf(const std::filesystem::path& file) const;

  // Called after each change of the drawing, its command line or its file (the window
  // follows the drawing this way); empty for none.
  void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

 private:
  Document();
  friend class Entity;
  friend class ModelSpace;
  friend class Utility;
  // Journals a model-space Add call and adopts the entity that `make` builds.
  template <class Describe, class Make>
  Entity& add(std::string_view member, Describe&& arguments, Make&& make);
  // Takes a made or copied entity in; one holding a number that is not finite is refused.
  Entity& adopt(std::unique_ptr<Entity> entity);
  friend class Application;
  int nextNumber() const { return static_cast<int>(entities_.size()) + 1; }
  void markChanged();
  void notify() const;
  std::pair<SavedFile, std::vector<const Entity*>> writeDxfTo(
      const std::filesystem::path& file) const;
  void writeTo(const std::filesystem::path& file);
  void writeToNewFile(const std::string& where,
                      const std::function<std::filesystem::path(int)>& nameFor);
  // Whether the drawing's file is no longer as the drawing was written to it.
  bool fileChangedElsewhere() const;
  // The drawing is now `file`'s, written as `written`, unchanged since; fails when entities
  // were left out.
  void markWritten(const std::filesystem::path& file, const FileIdentity& written,
                   const std::vector<const Entity*>& leftOut);
  void say(std::string text);

  ModelSpace modelSpace_{*this};
  Utility utility_{*this};
  std::vector<Layer> layers_;
  std::vector<TextStyle> textStyles_;
  std::vector<DimensionStyle> dimensionStyles_;
  std::string currentLayer_ = "0";
  std::string currentTextStyle_ = "Standard";
  std::string currentDimensionStyle_ = "Standard";
  std::vector<std::unique_ptr<Entity>> entities_;
  std::vector<std::string> prompts_;
  std::string untitledName_;
  std::filesystem::path path_;
  FileIdentity written_;  // the file as the drawing was last written to it
  std::filesystem::path leftAsItWas_;
  bool changed_ = false;
  std::function<void()> observer_;
};

// ---------------------------------------------------------------- application

class Application {
 public:
  // The running instance that answers the release's interface, or nullptr.
  static Application* running(const Release& release);
  // The template that every instance makes its new drawings from, as the installation
  // holds it; until it is set, and after `reset`, none adds anything.
  static void setDrawingTemplate(DrawingTemplate drawingTemplate);
  static const DrawingTemplate& drawingTemplate();
  // A new instance of the release, invisible, with one new drawing from the template.
  static Application& start(const Release& release);
  // Puts a running instance in place (tests, test driver); `drawing` may be null
  // for an instance with no drawing open.
  static Application& install(const Release& release, std::unique_ptr<Document> drawing);
  // As the user starts the application before the program: a running instance of the
  // release, its window shown with a new drawing from the template. Not an automation
  // call: not journaled.
  static Application& startedByTheUser(const Release& release);
  // Ends every instance and clears the journal, the drawing numbering and the template.
  static void reset();
  // The folder whose first free DrawingN.dxf a drawing never written goes to: the current
  // folder until set (and after `reset`).
  static void setNewDrawingFolder(std::filesystem::path folder);
  static std::filesystem::path newDrawingFolder();
  // Program end: saves each drawing changed since last written (Document::save): to its own
  // file, or to a new DrawingN.dxf. A drawing that cannot be written goes to `failed` where
  // one is given; otherwise the others are still written and the failures fail together at
  // the end, naming each one. Before, the partial files that saves of drawings by processes
  // now ended left in the folder for new drawings are removed.
  static void saveChangedDrawings(const FailedSaveHandler& failed = {});
  // Every drawing open in a running instance, oldest first.
  static std::vector<const Document*> drawings();
  static Journal& journal();
  // Called with every text shown on a command line (the test driver logs prompts this way).
  static void setPromptListener(std::function<void(std::string_view)> listener);
  // The drawing active in the newest instance of the release, or nullptr; for tests and
  // the test driver, so it is not journaled.
  static Document* activeDrawing(const Release& release);
  // The newest running instance of the release, or nullptr; not journaled either.
  static Application* newest(const Release& release);

  // Shows the window (with a Qt application running) or hides it; journaled.
  void setVisible(bool visible);
  bool visible() const { return visible_; }
  // Shows the window as when the user started the application: not journaled.
  void showWindow();
  // The window, once shown; nullptr before.
  Window* window() const { return window_; }
  // Fails when no drawing is open.
  Document& activeDocument();
  const Release& release() const { return release_; }
  // Opens `drawing` in this instance and makes it the active one.
  Document& open(std::unique_ptr<Document> drawing);

  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();

 private:
  explicit Application(Release release);
  friend class Utility;
  static std::function<void(std::string_view)>& promptListener();

  Release release_;
  bool visible_ = false;
  std::vector<std::unique_ptr<Document>> documents_;
  Window* window_ = nullptr;  // owned; left to the end of the process once Qt has ended
};

// The stand-in's start-up, before the program's first window: when the environment variable
// ZENDAVO_CAD is "running", an application of the release runs as the user started it
// (Application::startedByTheUser); when it is unset or empty, none runs.
void startUp(const Release& release);

// ---------------------------------------------------------------- journaled calls

template <class Describe, class Action>
void Entity::call(std::string_view member, Describe&& arguments, Action&& action) {
  Journal& journal = Application::journal();
  if (journal.keeping()) {
    journal.keepAround(Call{objectName(), number_, std::string(member), arguments()},
                       [&](Call& record) { return record.result = action(); });
  } else {
    action();
  }
  document_->markChanged();
}

template <class Describe, class Make>
Entity& Document::add(std::string_view member, Describe&& arguments, Make&& make) {
  Journal& journal = Application::journal();
  if (!journal.keeping()) return adopt(make(nextNumber()));
  return journal.keepAround(Call{"ModelSpace", 0, std::string(member), arguments()},
                            [&](Call& record) -> Entity& {
                              Entity& added = adopt(make(nextNumber()));
                              record.result = added.number();
                              return added;
                            });
}

}  // namespace platform::cad
