/*
 * Fills a document's tables and model space, keeps its prompts and writes it to disk. The model
 * space members share one pattern: they give the document's add a call name, a lambda that lists
 * the arguments and a factory that checks them before making the entity. Saving runs through
 * saveDrawing and ends in markWritten, which stores the path, the written file's identity and the
 * cleared change flag. The next save compares that identity with the file on disk to choose
 * between writing over it and taking a new name.
 */
#include <algorithm>

#include "platform/cad/cad.h"
#include "platform/cad/checks.h"
#include "platform/runtime/file_saving.h"
#include "platform/runtime/names.h"

namespace platform::cad {
namespace {

// What every drawing holds, the template's entries after them.
const Layer kDefaultLayer{"0", 7};
const TextStyle kDefaultTextStyle{"Standard", "DejaVuSans.ttf"};
const DimensionStyle kDefaultDimensionStyle{"Standard"};

// The default lands at index 0, and the DXF writer counts on it: a dimension style whose text
// style is not found gets the first record's handle. Names are not compared, so a template entry
// named like the default stays as a second entry.
template <class Entry>
std::vector<Entry> defaultAndThen(const Entry& first, const std::vector<Entry>& rest) {
  std::vector<Entry> table{first};
  table.insert(table.end(), rest.begin(), rest.end());
  return table;
}

// Gives the first match, or null when there is none. The pointer goes into the table itself, so it
// holds only until that vector is changed.
template <class Entry>
const Entry* findIn(const std::vector<Entry>& table, std::string_view name) {
  const auto it =
      std::ranges::find_if(table, [&](const Entry& e) { return sameName(e.name, name); });
  return it == table.end() ? nullptr : &*it;
}

// Takes x and y in turn: {0, 0, 5, 0} gives the vertices (0, 0) and (5, 0), while 2 or 5 numbers
// are refused. The even count also keeps xy[i + 1] within the span.
std::vector<Vertex> verticesOf(std::span<const double> xy) {
  if (xy.size() < 4 || xy.size() % 2 != 0) {
    throw Failure("A polyline needs pairs of coordinates for at least two vertices");
  }
  std::vector<Vertex> vertices;
  vertices.reserve(xy.size() / 2);
  for (size_t i = 0; i < xy.size(); i += 2) {
    requireFinite(xy[i], "vertex coordinate");
    requireFinite(xy[i + 1], "vertex coordinate");
    vertices.push_back({xy[i], xy[i + 1]});
  }
  return vertices;
}

}  // namespace

// ---------------------------------------------------------------- model space

Polyline& ModelSpace::addLightWeightPolyline(std::span<const double> xy) {
  // The cast relies on add giving back the entity that the factory made. The same holds for the
  // other members here.
  return static_cast<Polyline&>(document_.add(
      "AddLightWeightPolyline",
      [&] { return Arguments{std::vector<double>(xy.begin(), xy.end())}; },
      [&](int number) { return std::make_unique<Polyline>(document_, number, verticesOf(xy)); }));
}

Text& ModelSpace::addText(std::string_view text, const Point& insertion, double height) {
  return static_cast<Text&>(document_.add(
      "AddText",
      [&] {
        return Arguments{std::string(text), insertion, height};
      },
      [&](int number) {
        // An empty text is let through; only the place and the height are checked.
        requireFinite(insertion, "insertion point");
        requirePositive(height, "text height");
        return std::make_unique<Text>(document_, number, std::string(text), insertion, height);
      }));
}

Circle& ModelSpace::addCircle(const Point& centre, double radius) {
  return static_cast<Circle&>(document_.add(
      "AddCircle",
      [&] {
        return Arguments{centre, radius};
      },
      [&](int number) {
        requireFinite(centre, "centre");
        requirePositive(radius, "radius");
        return std::make_unique<Circle>(document_, number, centre, radius);
      }));
}

Dimension& ModelSpace::addDimAligned(const Point& first, const Point& second,
                                     const Point& textPosition) {
  return static_cast<Dimension&>(document_.add(
      "AddDimAligned",
      [&] {
        return Arguments{first, second, textPosition};
      },
      [&](int number) {
        requireFinite(first, "first extension line point");
        requireFinite(second, "second extension line point");
        requireFinite(textPosition, "text position");
        // Only x and y count: (2, 1, 0) and (2, 1, 3) are the same here, as they give no direction
        // in the plane.
        if (first.x == second.x && first.y == second.y) {
          throw Failure("The two points of an aligned dimension are the same");
        }
        return std::make_unique<Dimension>(document_, number, first, second, textPosition);
      }));
}

Box& ModelSpace::addBox(const Point& origin, double length, double width, double height) {
  return static_cast<Box&>(document_.add(
      "AddBox",
      [&] {
        return Arguments{origin, length, width, height};
      },
      [&](int number) {
        requireFinite(origin, "origin");
        // A negative size is refused, not taken as a box on the other side of the origin.
        requirePositive(length, "box length");
        requirePositive(width, "box width");
        requirePositive(height, "box height");
        return std::make_unique<Box>(document_, number, origin, length, width, height);
      }));
}

// ---------------------------------------------------------------- utility

void Utility::prompt(std::string_view text) {
  // The text is stored before the listener and the observer run, so both find it among the
  // prompts.
  document_.prompts_.emplace_back(text);
  Application::journal().record([&] { return Call{"Utility", 0, "Prompt", {std::string(text)}}; });
  if (const auto& listener = Application::promptListener()) listener(text);
  document_.notify();
}

// ---------------------------------------------------------------- document

Document::Document() = default;

std::unique_ptr<Document> Document::fromTemplate(const DrawingTemplate& drawingTemplate) {
  auto document = std::unique_ptr<Document>(new Document);
  document->layers_ = defaultAndThen(kDefaultLayer, drawingTemplate.layers);
  document->textStyles_ = defaultAndThen(kDefaultTextStyle, drawingTemplate.textStyles);
  document->dimensionStyles_ =
      defaultAndThen(kDefaultDimensionStyle, drawingTemplate.dimensionStyles);
  return document;
}

std::unique_ptr<Document> Document::bare() {
  return fromTemplate({});
}

// Fetching the model space is recorded as a call of its own, so a caller that keeps the reference
// leaves a shorter journal than one that asks each time.
ModelSpace& Document::modelSpace() {
  Application::journal().record([] { return Call{"Document", 0, "ModelSpace", {}}; });
  return modelSpace_;
}

Utility& Document::utility() {
  Application::journal().record([] { return Call{"Document", 0, "Utility", {}}; });
  return utility_;
}

const Layer* Document::findLayer(std::string_view name) const {
  return findIn(layers_, name);
}

const TextStyle* Document::findTextStyle(std::string_view name) const {
  return findIn(textStyles_, name);
}

const DimensionStyle* Document::findDimensionStyle(std::string_view name) const {
  return findIn(dimensionStyles_, name);
}

// The flag is set first, so that the observer already sees the drawing as changed.
void Document::markChanged() {
  changed_ = true;
  notify();
}

void Document::notify() const {
  if (observer_) observer_();
}

// For the document's own messages: unlike Utility::prompt, it reaches neither the journal nor the
// prompt listener. It leaves changed_ alone, so the message after a save does not mark the drawing
// as changed again.
void Document::say(std::string text) {
  prompts_.push_back(std::move(text));
  notify();
}

// ---------------------------------------------------------------- files

namespace {

// The file's full name, so that the window and the command line say where it is; as
// given when the current folder cannot be named (writing it will then fail).
std::filesystem::path fullName(const std::filesystem::path& file) {
  // With an error code, absolute reports a failure here instead of throwing.
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(file, error);
  return error ? file : full;
}

std::filesystem::path drawingFile(int n) {
  return fullName(Application::newDrawingFolder() / ("Drawing" + std::to_string(n) + ".dxf"));
}

// Saves a drawing by `save`, given how drawings are saved; a failure says where it was to go.
template <class Save>
SavedFile saveDrawing(const std::string& where, Save&& save) {
  SaveRules rules;
  rules.temporaryMark = ".partial";
  rules.keepBackup = true;
  // Only a Failure gets the place added to its message; other exceptions pass through as they are.
  try {
    return save(rules);
  } catch (const Failure& failure) {
    throw Failure("The drawing could not be written to " + where + ": " + failure.what());
  }
}

}  // namespace

std::string Document::name() const {
  return path_.empty() ? untitledName_ : path_.string();
}

// Only a suggestion: the name is not reserved, and save picks its own number through drawingFile
// when there is no path yet.
std::filesystem::path Document::proposedFile() const {
  return path_.empty() ? fullName(Application::newDrawingFolder() / (untitledName_ + ".dxf"))
                       : path_;
}

std::vector<const Entity*> Document::writeDxf(const std::filesystem::path& file) const {
  return writeDxfTo(file).second;
}

// Leaves path_, written_ and changed_ as they were, so writeDxf can export a copy without moving
// the drawing to that file. writeTo adds that step.
std::pair<SavedFile, std::vector<const Entity*>> Document::writeDxfTo(
    const std::filesystem::path& file) const {
  std::vector<const Entity*> leftOut;
  const SavedFile saved = saveDrawing(file.string(), [&](const SaveRules& rules) {
    // leftOut is filled while the file is being written, so it may be read only after saveDrawing
    // returns.
    return saveFile(
        file, [&](std::ostream& out) { leftOut = writeDxf(out); }, rules);
  });
  return {saved, leftOut};
}

void Document::writeTo(const std::filesystem::path& file) {
  const auto [saved, leftOut] = writeDxfTo(file);
  markWritten(file, saved.written, leftOut);
}

// The first file of `nameFor` that no other file or save holds; `where` says where that is.
void Document::writeToNewFile(const std::string& where,
                              const std::function<std::filesystem::path(int)>& nameFor) {
  std::vector<const Entity*> leftOut;
  const SavedFile saved = saveDrawing(where, [&](const SaveRules& rules) {
    return saveNewFile(
        nameFor, [&](std::ostream& out) { leftOut = writeDxf(out); }, rules);
  });
  // The name is settled during the save, so it is taken from the result and not from nameFor.
  markWritten(saved.file, saved.written, leftOut);
}

// Everything is stored before say notifies the observer, and before the throw. When entities are
// left out, the file therefore exists and the drawing counts as saved, and the Failure only
// reports what is missing from it.
void Document::markWritten(const std::filesystem::path& file, const FileIdentity& written,
                           const std::vector<const Entity*>& leftOut) {
  path_ = file;
  written_ = written;
  changed_ = false;
  say("Drawing written to " + file.string());
  if (leftOut.empty()) return;
  std::string names;
  for (const Entity* entity : leftOut) names += (names.empty() ? "" : ", ") + entity->name();
  throw Failure("The drawing written to " + file.string() + " leaves out " + names +
                ": a number that is not finite cannot be written");
}

// When no identity can be had for path_, the answer is false and save writes to path_ again.
bool Document::fileChangedElsewhere() const {
  const std::optional<FileIdentity> now = FileIdentity::of(path_);
  return now && *now != written_;
}

void Document::save() {
  if (path_.empty()) {
    writeToNewFile("a new DrawingN.dxf in " + drawingFile(1).parent_path().string(), drawingFile);
  } else if (fileChangedElsewhere()) {
    // A copy is needed because markWritten sets path_ to the new file. Later saves then go to that
    // new file.
    const std::filesystem::path changed = path_;
    writeToNewFile(changed.string(), notedNames(changed.parent_path(), changed, "Zendavo"));
    leftAsItWas_ = changed;
    say(changed.string() +
        " was changed by another program since the drawing was written to it: "
        "it was left as it is");
  } else {
    // Here markWritten gets path_ itself as its file; assigning a path to itself has no effect.
    writeTo(path_);
  }
}

// Writes to the given file without asking fileChangedElsewhere. The full name keeps later saves on
// the same file even if the current folder changes.
void Document::saveAs(const std::filesystem::path& file) {
  writeTo(fullName(file));
}

std::filesystem::path Document::saveAsNew(
    const std::function<std::filesystem::path(int)>& nameFor) {
  // nameFor(1) serves only the failure message; the file written may have a higher number, so
  // path_ is returned.
  writeToNewFile(nameFor(1).string(), nameFor);
  return path_;
}

// Finite arguments can still add up to too much: a centre at x = 1e308 with radius 1e308 reaches
// 2e308, beyond the largest double. So the finished entity is checked, before it joins the list.
// The list holds pointers, so the returned reference stays valid as more entities are added.
Entity& Document::adopt(std::unique_ptr<Entity> entity) {
  Entity::requireFiniteResult(*entity);
  entities_.push_back(std::move(entity));
  markChanged();
  return *entities_.back();
}

}  // namespace platform::cad
