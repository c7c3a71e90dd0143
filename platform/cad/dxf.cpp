// Writes a drawing as DXF R2010 (AC1024), UTF-8: header, classes, tables,
// blocks (model space, paper space and one drawn block per dimension),
// entities and the objects that readers expect.

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <ostream>
#include <variant>

#include "platform/cad/cad.h"
#include "platform/cad/geometry.h"
#include "platform/runtime/numbers.h"

namespace platform::cad {
namespace {

using Handle = std::uint64_t;

constexpr double kDegrees = 180 / std::numbers::pi;

// ---------------------------------------------------------------- group writer

// A group code right-aligned in three columns, as DXF files write it, with its line end.
struct CodeLine {
  char text[7];
  unsigned char size;
};

constexpr CodeLine codeLineOf(int c) {
  char digits[4] = {};
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + c % 10);
    c /= 10;
  } while (c != 0);
  CodeLine line{};
  int size = 0;
  for (int blanks = 3 - count; blanks > 0; --blanks) line.text[size++] = ' ';
  while (count > 0) line.text[size++] = digits[--count];
  line.text[size++] = '\n';
  line.size = static_cast<unsigned char>(size);
  return line;
}

constexpr auto kCodeLines = [] {
  std::array<CodeLine, 1072> all{};
  for (size_t c = 0; c < all.size(); ++c) all[c] = codeLineOf(static_cast<int>(c));
  return all;
}();
static_assert(kCodeLines[0].size == 4 && kCodeLines[1071].size == 5);

// The texts of the numbers written lately, found by their bits: a drawing repeats its
// coordinates, sizes and heights many times over, and copying a text is quicker than
// working it out again.
class NumberTexts {
 public:
  NumberTexts() {
    for (Entry& e : entries_) e.bits = kNone;
  }

  // Writes the text of `value` (finite) at `out`, which has room for kRoundTripRoom
  // characters, and gives its end.
  char* write(char* out, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    Entry& e = entries_[(bits * 0x9E3779B97F4A7C15) >> (64 - kIndexBits)];
    if (e.bits == bits) {
      std::memcpy(out, e.text, sizeof e.text);
      return out + e.size;
    }
    char* const end = writeRoundTrip(out, value);
    const auto size = static_cast<size_t>(end - out);
    if (size <= sizeof e.text) {
      e.bits = bits;
      std::memcpy(e.text, out, sizeof e.text);
      e.size = static_cast<unsigned char>(size);
    }
    return end;
  }

 private:
  static constexpr int kIndexBits = 11;
  static constexpr std::uint64_t kNone = 0x7FF8000000000001;  // a NaN: never written
  struct Entry {
    std::uint64_t bits;
    char text[23];
    unsigned char size;
  };
  std::array<Entry, 1 << kIndexBits> entries_;
};

static_assert(kRoundTripRoom >= 23);

// Writes group codes and values through a buffer that is handed to the stream in
// pieces, so that a large drawing is never held whole in memory. The pieces are large: the
// system takes far less time over a file written in a few large writes than in many small
// ones. Codes and numbers are written straight into it.
class Groups {
 public:
  explicit Groups(std::ostream& sink)
      : sink_(sink), buffer_(new char[kSize]), end_(buffer_.get()) {}
  ~Groups() { flush(); }
  Groups(const Groups&) = delete;
  Groups& operator=(const Groups&) = delete;

  // The members that write a group are made part of their callers, where the code and
  // mostly the value are constants that the compiler works out beforehand.
  [[gnu::always_inline]] void code(int c) { end_ = placeCode(room(kCodeRoom), c); }
  // A value that needs no escaping: names and keywords of the format.
  [[gnu::always_inline]] void raw(int c, std::string_view value) {
    if (value.size() > kShortValue) {
      code(c);
      put(value);
      put('\n');
      return;
    }
    char* p = placeCode(room(kCodeRoom + kShortValue + 1), c);
    std::memcpy(p, value.data(), value.size());
    p[value.size()] = '\n';
    end_ = p + value.size() + 1;
  }
  // A text of the drawing: control characters in caret form, as DXF wants them.
  void text(int c, std::string_view value) {
    if (std::none_of(value.begin(), value.end(), needsCaret)) {
      raw(c, value);
      return;
    }
    code(c);
    for (const char ch : value) {
      if (ch == '^') {
        put("^ ");
      } else if (needsCaret(ch)) {
        const char caret[] = {'^', static_cast<char>(ch + 0x40)};
        put({caret, 2});
      } else {
        put(ch);
      }
    }
    put('\n');
  }
  // Full precision: the shortest form that reads back as the same double. A number that
  // is not finite has no form a reader takes, so the drawing is refused.
  [[gnu::always_inline]] void number(int c, double value) {
    if (!std::isfinite(value))
      throw Failure("The drawing holds a number that is not finite and cannot be written");
    char* p = placeCode(room(kCodeRoom + kRoundTripRoom + 1), c);
    p = numbers_->write(p, value);
    *p++ = '\n';
    end_ = p;
  }
  [[gnu::always_inline]] void integer(int c, long value) {
    char* p = placeCode(room(kCodeRoom + kIntegerRoom + 1), c);
    if (value >= 0 && value < 10) {  // most flags and counts
      *p++ = static_cast<char>('0' + value);
    } else {
      p = std::to_chars(p, p + kIntegerRoom, value).ptr;
    }
    *p++ = '\n';
    end_ = p;
  }
  [[gnu::always_inline]] void handle(int c, Handle h) {
    char* p = placeCode(room(kCodeRoom + kHandleRoom + 1), c);
    const int digits = std::max(1, static_cast<int>(std::bit_width(h) + 3) / 4);
    for (int i = digits - 1; i >= 0; --i, h /= 16) p[i] = "0123456789ABCDEF"[h % 16];
    p[digits] = '\n';
    end_ = p + digits + 1;
  }
  void point(int c, const Point& p) {
    number(c, p.x);
    number(c + 10, p.y);
    number(c + 20, p.z);
  }
  void point2(int c, double x, double y) {
    number(c, x);
    number(c + 10, y);
  }

 private:
  static constexpr size_t kSize = 1 << 20;
  static constexpr size_t kCodeRoom = sizeof(CodeLine::text);
  static constexpr size_t kIntegerRoom = 20;
  static constexpr size_t kHandleRoom = 16;
  static constexpr size_t kShortValue = 64;

  static bool needsCaret(char ch) { return ch == '^' || static_cast<unsigned char>(ch) < 0x20; }

  // A code line is copied whole, whatever its length, and the end moved past its text.
  [[gnu::always_inline]] static char* placeCode(char* p, int c) {
    const CodeLine& line = kCodeLines[static_cast<size_t>(c)];
    std::memcpy(p, line.text, kCodeRoom);
    return p + line.size;
  }

  // Where `size` more characters go, the buffer handed on first when they do not fit.
  [[gnu::always_inline]] char* room(size_t size) {
    if (static_cast<size_t>(buffer_.get() + kSize - end_) < size) flush();
    return end_;
  }

  [[gnu::noinline]] void flush() {
    sink_.write(buffer_.get(), end_ - buffer_.get());
    end_ = buffer_.get();
  }

  void put(char ch) { *room(1) = ch, ++end_; }
  void put(std::string_view part) {
    if (part.size() > kSize) {
      flush();
      sink_.write(part.data(), static_cast<std::streamsize>(part.size()));
      return;
    }
    std::memcpy(room(part.size()), part.data(), part.size());
    end_ += part.size();
  }

  std::ostream& sink_;
  std::unique_ptr<char[]> buffer_;
  char* end_;
  std::unique_ptr<NumberTexts> numbers_ = std::make_unique<NumberTexts>();
};

// ---------------------------------------------------------------- handles

struct TableHandles {
  Handle table = 0;
  std::vector<Handle> records;
};

struct BlockHandles {
  std::string_view name;
  Handle record = 0, begin = 0, end = 0;
  Handle layout = 0;  // 0 for a dimension's block
};

// Every handle of the file, given out before writing so that owners and
// references can point forward.
struct Handles {
  Handle next = 1;
  Handle take(Handle count = 1) {
    const Handle first = next;
    next += count;
    return first;
  }

  Handle root = 0, groups = 0, layouts = 0, plotStyles = 0, normalPlotStyle = 0;
  TableHandles vport, ltype, layer, style, view, ucs, appid, dimstyle, blockRecord;
  BlockHandles model, paper;
  Handle firstEntity = 0;  // the entities' and their dimension blocks' follow from here
  // The dimensions in drawing order, each with its drawn block's record handle.
  std::vector<std::pair<const Dimension*, Handle>> dimensions;
};

// Handles that one entity uses: the entity itself and, for a box, its mesh
// vertices, faces and end marker.
constexpr int kBoxVertices = 8;
constexpr int kBoxFaces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                 {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
constexpr int kBoxHandles = 1 + kBoxVertices + 6 + 1;
// The drawn block of a dimension: three lines, two arrowheads and the text.
constexpr int kDimensionBlockEntities = 6;

Handle handlesOf(const Entity& e) {
  return e.kind() == EntityKind::Box ? kBoxHandles : 1;
}

TableHandles tableHandles(Handles& h, size_t records) {
  TableHandles t{h.take(), {}};
  for (size_t i = 0; i < records; ++i) t.records.push_back(h.take());
  return t;
}

// The drawn block of the dimension numbered `number` (from 1) in drawing order, its record
// handle `record`: its name "*D<number>" is written into `name`.
BlockHandles dimensionBlockHandles(size_t number, Handle record, char (&name)[24]) {
  name[0] = '*';
  name[1] = 'D';
  char* end = std::to_chars(name + 2, std::end(name), number).ptr;
  return {{name, static_cast<size_t>(end - name)}, record, record + 1, record + 2, 0};
}

// The handles of the entities and of the dimensions' drawn blocks, given out in drawing
// order: each entity's own and, after a dimension's, its block's. The entities are walked
// so once to give them out and once to write the entities with the same handles.
class EntityHandles {
 public:
  explicit EntityHandles(Handle first) : next_(first) {}
  EntityHandles(const EntityHandles&) = delete;
  EntityHandles& operator=(const EntityHandles&) = delete;

  // The first handle of `e`, the next entity of the drawing.
  Handle take(const Entity& e) {
    const Handle first = next_;
    next_ += handlesOf(e);
    if (e.kind() == EntityKind::Dimension) {
      block_ = dimensionBlockHandles(++dimensions_, next_, name_);
      next_ += 3 + kDimensionBlockEntities;
    }
    return first;
  }
  // The drawn block of the last dimension taken.
  const BlockHandles& block() const { return block_; }
  Handle next() const { return next_; }

 private:
  Handle next_;
  size_t dimensions_ = 0;
  char name_[24] = {};
  BlockHandles block_;
};

BlockHandles blockHandles(Handles& h, std::string_view name, bool withLayout) {
  BlockHandles b{name, h.take(), h.take(), h.take(), 0};
  if (withLayout) b.layout = h.take();
  return b;
}

// The handles, the entities left out and the box round what is written, found in one walk
// of the drawing. An entity that is not finite is left out: no reader takes such a number.
Handles assignHandles(const Document& d, Extents& extents, std::vector<const Entity*>& leftOut) {
  Handles h;
  h.root = h.take();
  h.groups = h.take();
  h.layouts = h.take();
  h.plotStyles = h.take();
  h.normalPlotStyle = h.take();
  h.vport = tableHandles(h, 1);
  h.ltype = tableHandles(h, 3);
  h.layer = tableHandles(h, d.layers().size());
  h.style = tableHandles(h, d.textStyles().size());
  h.view = tableHandles(h, 0);
  h.ucs = tableHandles(h, 0);
  h.appid = tableHandles(h, 1);
  h.dimstyle = tableHandles(h, d.dimensionStyles().size());
  h.blockRecord = tableHandles(h, 0);
  h.model = blockHandles(h, "*Model_Space", true);
  h.paper = blockHandles(h, "*Paper_Space", true);
  h.firstEntity = h.next;
  EntityHandles entities(h.firstEntity);
  for (const auto& e : d.entities()) {
    if (!e->finite()) {
      leftOut.push_back(e.get());
      continue;
    }
    entities.take(*e);
    extents.add(*e);
    if (e->kind() == EntityKind::Dimension) {
      h.dimensions.emplace_back(static_cast<const Dimension*>(e.get()), entities.block().record);
    }
  }
  h.next = entities.next();
  return h;
}

// ---------------------------------------------------------------- dimension settings

// One setting of a dimension style: its header variable, its group code in the style's
// record (0 where the record leaves it at its default) and its value.
struct DimensionSetting {
  std::string_view variable;
  int recordCode;
  std::variant<double, long> value;
};

// In the record's order.
std::array<DimensionSetting, 15> dimensionSettings(const DimensionStyle& s) {
  return {{
      {"$DIMSCALE", 40, 1.0},
      {"$DIMASZ", 41, s.arrowSize},
      {"$DIMEXO", 42, s.extensionOffset},
      {"$DIMEXE", 44, s.extensionBeyond},
      // the figure along the line, above it, without trailing zeros
      {"$DIMTIH", 73, 0L},
      {"$DIMTOH", 74, 0L},
      {"$DIMTAD", 77, 1L},
      {"$DIMZIN", 78, 8L},
      {"$DIMTXT", 140, s.textHeight},
      {"$DIMGAP", 147, s.textGap},
      {"$DIMDEC", 271, long{s.decimals}},
      // arrowheads, not ticks; the length as measured, in decimals with a point
      {"$DIMTSZ", 0, 0.0},
      {"$DIMLFAC", 0, 1.0},
      {"$DIMLUNIT", 0, 2L},
      {"$DIMDSEP", 0, long{'.'}},
  }};
}

// Where a dimension's entity stands, kept from its drawing when its block is written.
struct DimensionPlacement {
  Point lineEnd, textMiddle;
};

// ---------------------------------------------------------------- the writer

class DxfWriter {
 public:
  DxfWriter(const Document& document, std::ostream& out)
      : d_(document), g_(out), h_(assignHandles(document, extents_, leftOut_)) {}

  const std::vector<const Entity*>& leftOut() const { return leftOut_; }

  void write() {
    header();
    classes();
    tables();
    blocks();
    entities();
    objects();
    g_.raw(0, "EOF");
  }

 private:
  // ------------------------------------------------------------ sections

  void beginSection(std::string_view name) {
    g_.raw(0, "SECTION");
    g_.raw(2, name);
  }
  void endSection() { g_.raw(0, "ENDSEC"); }

  void header() {
    beginSection("HEADER");
    variable("$ACADVER", [&] { g_.raw(1, "AC1024"); });
    variable("$DWGCODEPAGE", [&] { g_.raw(3, "ANSI_1252"); });
    variable("$INSBASE", [&] { g_.point(10, {}); });
    variable("$EXTMIN", [&] { g_.point(10, extentCorner(false)); });
    variable("$EXTMAX", [&] { g_.point(10, extentCorner(true)); });
    // An A3 sheet across, in metres: in model space at the plan's scale of 1:100, in paper
    // space at full size (readers such as LibreCAD take their page from the latter).
    variable("$LIMMIN", [&] { g_.point2(10, 0, 0); });
    variable("$LIMMAX", [&] { g_.point2(10, 42, 29.7); });
    variable("$PLIMMIN", [&] { g_.point2(10, 0, 0); });
    variable("$PLIMMAX", [&] { g_.point2(10, 0.42, 0.297); });
    variable("$TEXTSIZE", [&] { g_.number(40, 0.18); });
    variable("$CLAYER", [&] { g_.text(8, d_.currentLayer()); });
    variable("$CELTYPE", [&] { g_.raw(6, "ByLayer"); });
    variable("$TEXTSTYLE", [&] { g_.text(7, d_.currentTextStyle()); });
    variable("$DIMSTYLE", [&] { g_.text(2, d_.currentDimensionStyle()); });
    currentDimensionSettings();
    variable("$LUNITS", [&] { g_.integer(70, 2); });
    variable("$LUPREC", [&] { g_.integer(70, 4); });
    variable("$MIRRTEXT", [&] { g_.integer(70, 0); });
    variable("$INSUNITS", [&] { g_.integer(70, 6); });  // metres
    variable("$MEASUREMENT", [&] { g_.integer(70, 1); });
    variable("$HANDSEED", [&] { g_.handle(5, h_.next); });
    endSection();
  }

  template <class Value>
  void variable(std::string_view name, Value value) {
    g_.raw(9, name);
    value();
  }

  // Some readers size and word every dimension from the header, whatever its style, so the
  // header holds the current style's settings, with the defaults of those that its record
  // leaves out.
  void currentDimensionSettings() {
    const DimensionStyle& style = dimensionStyleNamed(d_, d_.currentDimensionStyle());
    for (const DimensionSetting& setting : dimensionSettings(style))
      variable(setting.variable, [&] { settingValue(setting.value, 40, 70); });
    variable("$DIMTXSTY", [&] { g_.text(7, style.textStyle); });
  }

  void settingValue(const std::variant<double, long>& value, int numberCode, int integerCode) {
    if (const double* number = std::get_if<double>(&value)) {
      g_.number(numberCode, *number);
    } else {
      g_.integer(integerCode, std::get<long>(value));
    }
  }

  Point extentCorner(bool upper) const {
    if (extents_.empty()) return upper ? Point{-1e20, -1e20, -1e20} : Point{1e20, 1e20, 1e20};
    return upper ? Point{extents_.maxX, extents_.maxY, 0} : Point{extents_.minX, extents_.minY, 0};
  }

  void classes() {
    beginSection("CLASSES");
    objectClass("ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault");
    objectClass("ACDBPLACEHOLDER", "AcDbPlaceHolder");
    objectClass("LAYOUT", "AcDbLayout");
    endSection();
  }

  void objectClass(std::string_view name, std::string_view cppName) {
    g_.raw(0, "CLASS");
    g_.raw(1, name);
    g_.raw(2, cppName);
    g_.raw(3, "ObjectDBX Classes");
    g_.integer(90, 0);
    g_.integer(91, 0);
    g_.integer(280, 0);
    g_.integer(281, 0);
  }

  // ------------------------------------------------------------ tables

  void tables() {
    beginSection("TABLES");
    table("VPORT", h_.vport, [&] { viewport(); });
    table("LTYPE", h_.ltype, [&] { linetypes(); });
    table("LAYER", h_.layer, [&] { layers(); });
    table("STYLE", h_.style, [&] { textStyles(); });
    table("VIEW", h_.view, [] {});
    table("UCS", h_.ucs, [] {});
    table("APPID", h_.appid, [&] {
      record("APPID", h_.appid.records[0], h_.appid, "AcDbRegAppTableRecord", "ACAD");
      g_.integer(70, 0);
    });
    table("DIMSTYLE", h_.dimstyle, [&] { dimensionStyles(); });
    table("BLOCK_RECORD", h_.blockRecord, [&] { blockRecords(); });
    endSection();
  }

  template <class Records>
  void table(std::string_view name, const TableHandles& t, Records records) {
    g_.raw(0, "TABLE");
    g_.raw(2, name);
    g_.handle(5, t.table);
    g_.handle(330, 0);
    g_.raw(100, "AcDbSymbolTable");
    g_.integer(70, static_cast<long>(t.records.size()));
    if (name == "DIMSTYLE") g_.raw(100, "AcDbDimStyleTable");
    records();
    g_.raw(0, "ENDTAB");
  }

  void record(std::string_view type, Handle handle, const TableHandles& t,
              std::string_view subclass, std::string_view name) {
    g_.raw(0, type);
    g_.handle(type == "DIMSTYLE" ? 105 : 5, handle);
    g_.handle(330, t.table);
    g_.raw(100, "AcDbSymbolTableRecord");
    g_.raw(100, subclass);
    g_.text(2, name);
  }

  void viewport() {
    record("VPORT", h_.vport.records[0], h_.vport, "AcDbViewportTableRecord", "*Active");
    g_.integer(70, 0);
    g_.point2(10, 0, 0);
    g_.point2(11, 1, 1);
    const double aspect = 1.5;
    Point middle;
    double height = 1;
    if (!extents_.empty()) {
      middle = extents_.middle();
      height = atMostLargest(1.1 * std::max({extents_.height(), extents_.width() / aspect, 1e-3}));
    }
    g_.point2(12, middle.x, middle.y);
    g_.point2(13, 0, 0);
    g_.point2(14, 0.5, 0.5);
    g_.point2(15, 0.5, 0.5);
    g_.point(16, {0, 0, 1});
    g_.point(17, {});
    g_.number(40, height);
    g_.number(41, aspect);
    g_.number(42, 50);
    g_.number(43, 0);
    g_.number(44, 0);
    g_.number(50, 0);
    g_.number(51, 0);
    g_.integer(71, 0);
    g_.integer(72, 1000);
    g_.integer(73, 1);
    g_.integer(74, 3);
    g_.integer(75, 0);
    g_.integer(76, 0);
    g_.integer(77, 0);
    g_.integer(78, 0);
  }

  void linetypes() {
    const std::string_view names[] = {"ByBlock", "ByLayer", "Continuous"};
    const std::string_view descriptions[] = {"", "", "Solid line"};
    for (size_t i = 0; i < 3; ++i) {
      record("LTYPE", h_.ltype.records[i], h_.ltype, "AcDbLinetypeTableRecord", names[i]);
      g_.integer(70, 0);
      g_.raw(3, descriptions[i]);
      g_.integer(72, 65);
      g_.integer(73, 0);
      g_.number(40, 0);
    }
  }

  void layers() {
    for (size_t i = 0; i < d_.layers().size(); ++i) {
      const Layer& layer = d_.layers()[i];
      record("LAYER", h_.layer.records[i], h_.layer, "AcDbLayerTableRecord", layer.name);
      g_.integer(70, 0);
      g_.integer(62, layer.colour);
      g_.raw(6, "Continuous");
      g_.integer(370, -3);
      g_.handle(390, h_.normalPlotStyle);
    }
  }

  void textStyles() {
    for (size_t i = 0; i < d_.textStyles().size(); ++i) {
      const TextStyle& style = d_.textStyles()[i];
      record("STYLE", h_.style.records[i], h_.style, "AcDbTextStyleTableRecord", style.name);
      g_.integer(70, 0);
      g_.number(40, 0);
      g_.number(41, style.widthFactor);
      g_.number(50, 0);
      g_.integer(71, 0);
      g_.number(42, 0.18);
      g_.text(3, style.font);
      g_.raw(4, "");
    }
  }

  Handle textStyleHandle(std::string_view name) const {
    const auto& styles = d_.textStyles();
    for (size_t i = 0; i < styles.size(); ++i) {
      if (styles[i].name == name) return h_.style.records[i];
    }
    return h_.style.records.front();
  }

  void dimensionStyles() {
    for (size_t i = 0; i < d_.dimensionStyles().size(); ++i) {
      const DimensionStyle& s = d_.dimensionStyles()[i];
      record("DIMSTYLE", h_.dimstyle.records[i], h_.dimstyle, "AcDbDimStyleTableRecord", s.name);
      g_.integer(70, 0);
      for (const DimensionSetting& setting : dimensionSettings(s)) {
        if (setting.recordCode != 0)
          settingValue(setting.value, setting.recordCode, setting.recordCode);
      }
      g_.handle(340, textStyleHandle(s.textStyle));  // DIMTXSTY
    }
  }

  void blockRecords() {
    blockRecord(h_.model);
    blockRecord(h_.paper);
    char name[24];
    for (size_t i = 0; i < h_.dimensions.size(); ++i) {
      blockRecord(dimensionBlockHandles(i + 1, h_.dimensions[i].second, name));
    }
  }

  void blockRecord(const BlockHandles& b) {
    record("BLOCK_RECORD", b.record, h_.blockRecord, "AcDbBlockTableRecord", b.name);
    g_.handle(340, b.layout);
    g_.integer(70, 0);
    g_.integer(280, 1);
    g_.integer(281, 0);
  }

  // ------------------------------------------------------------ blocks

  // The heads of entities are written so often that they are made part of their callers,
  // where the entity's type and subclass are constants.
  [[gnu::always_inline]] void entityHead(std::string_view type, Handle handle, Handle owner,
                                         std::string_view layer) {
    g_.raw(0, type);
    g_.handle(5, handle);
    g_.handle(330, owner);
    g_.raw(100, "AcDbEntity");
    g_.text(8, layer);
  }

  void blocks() {
    beginSection("BLOCKS");
    emptyBlock(h_.model);
    emptyBlock(h_.paper);
    placements_.reserve(h_.dimensions.size());
    char name[24];
    for (size_t i = 0; i < h_.dimensions.size(); ++i) {
      const auto& [dimension, record] = h_.dimensions[i];
      dimensionBlock(*dimension, dimensionBlockHandles(i + 1, record, name));
    }
    endSection();
  }

  void blockBegin(const BlockHandles& b, bool anonymous) {
    entityHead("BLOCK", b.begin, b.record, "0");
    g_.raw(100, "AcDbBlockBegin");
    g_.raw(2, b.name);
    g_.integer(70, anonymous ? 1 : 0);
    g_.point(10, {});
    g_.raw(3, b.name);
    g_.raw(1, "");
  }

  void blockEnd(const BlockHandles& b) {
    entityHead("ENDBLK", b.end, b.record, "0");
    g_.raw(100, "AcDbBlockEnd");
  }

  void emptyBlock(const BlockHandles& b) {
    blockBegin(b, false);
    blockEnd(b);
  }

  // Block parts take the dimension's colour and layer (layer "0", colour by block).
  [[gnu::always_inline]] void blockPart(std::string_view type, Handle& handle,
                                        const BlockHandles& b, std::string_view subclass) {
    entityHead(type, handle++, b.record, "0");
    g_.integer(62, 0);
    g_.raw(100, subclass);
  }

  // The blocks come before the entities in the file, so the dimension's drawing is worked
  // out here, once, and what its entity needs kept.
  void dimensionBlock(const Dimension& dim, const BlockHandles& b) {
    const DimensionStyle& style = dimensionStyleOf(dim);
    const DimensionDrawing drawing = dimensionDrawing(dim, style);
    placements_.push_back({drawing.dimensionLine.to, drawing.textMiddle});
    Handle handle = b.end + 1;
    blockBegin(b, true);
    for (const Line& line : {drawing.dimensionLine, drawing.extension1, drawing.extension2}) {
      blockPart("LINE", handle, b, "AcDbLine");
      g_.point(10, line.from);
      g_.point(11, line.to);
    }
    for (const Arrowhead& arrow : {drawing.arrow1, drawing.arrow2}) {
      blockPart("SOLID", handle, b, "AcDbTrace");
      g_.point(10, arrow.tip);
      g_.point(11, arrow.left);
      g_.point(12, arrow.right);
      g_.point(13, arrow.right);
    }
    blockPart("TEXT", handle, b, "AcDbText");
    g_.point(10, drawing.textMiddle);
    g_.number(40, style.textHeight);
    g_.text(1, drawing.measurement);
    g_.number(50, drawing.textAngle * kDegrees);
    g_.text(7, style.textStyle);
    g_.integer(72, 1);
    g_.point(11, drawing.textMiddle);
    g_.raw(100, "AcDbText");
    g_.integer(73, 2);
    blockEnd(b);
  }

  // ------------------------------------------------------------ entities

  void entities() {
    beginSection("ENTITIES");
    EntityHandles handles(h_.firstEntity);
    size_t dimensions = 0;
    for (const auto& entity : d_.entities()) {
      const Entity& e = *entity;
      if (!e.finite()) continue;
      const Handle handle = handles.take(e);
      switch (e.kind()) {
        case EntityKind::Polyline:
          polyline(static_cast<const Polyline&>(e), handle);
          break;
        case EntityKind::Text:
          text(static_cast<const Text&>(e), handle);
          break;
        case EntityKind::Circle:
          circle(static_cast<const Circle&>(e), handle);
          break;
        case EntityKind::Dimension:
          dimension(static_cast<const Dimension&>(e), handle, handles.block(),
                    placements_[dimensions++]);
          break;
        case EntityKind::Box:
          box(static_cast<const Box&>(e), handle);
          break;
      }
    }
    endSection();
  }

  [[gnu::always_inline]] void entityStart(std::string_view type, Handle handle, Handle owner,
                                          const Entity& e) {
    entityHead(type, handle, owner, e.layer());
  }

  void polyline(const Polyline& p, Handle handle) {
    entityStart("LWPOLYLINE", handle, h_.model.record, p);
    g_.raw(100, "AcDbPolyline");
    g_.integer(90, static_cast<long>(p.vertices().size()));
    g_.integer(70, p.closed() ? 1 : 0);
    if (p.elevation() != 0) g_.number(38, p.elevation());
    for (const Vertex& v : p.vertices()) {
      g_.point2(10, v.x, v.y);
      if (v.startWidth != 0 || v.endWidth != 0) {
        g_.number(40, v.startWidth);
        g_.number(41, v.endWidth);
      }
      if (v.bulge != 0) g_.number(42, v.bulge);
    }
  }

  void text(const Text& t, Handle handle) {
    entityStart("TEXT", handle, h_.model.record, t);
    g_.raw(100, "AcDbText");
    g_.point(10, t.insertion());
    g_.number(40, t.height());
    g_.text(1, t.text());
    if (t.rotation() != 0) g_.number(50, t.rotation() * kDegrees);
    g_.text(7, t.styleName());
    const bool right = t.alignment() == Text::Alignment::Right;
    const bool top = t.baseline() == Text::Baseline::Top;
    if (right) g_.integer(72, 2);
    if (right || top) g_.point(11, t.insertion());
    g_.raw(100, "AcDbText");
    if (top) g_.integer(73, 3);
  }

  void circle(const Circle& c, Handle handle) {
    entityStart("CIRCLE", handle, h_.model.record, c);
    g_.raw(100, "AcDbCircle");
    g_.point(10, c.centre());
    g_.number(40, c.radius());
  }

  void dimension(const Dimension& dim, Handle handle, const BlockHandles& block,
                 const DimensionPlacement& placement) {
    entityStart("DIMENSION", handle, h_.model.record, dim);
    g_.raw(100, "AcDbDimension");
    g_.integer(280, 0);
    g_.raw(2, block.name);
    g_.point(10, placement.lineEnd);
    g_.point(11, placement.textMiddle);
    g_.integer(70, 1 | 32);  // aligned, drawn by its own block
    g_.integer(71, 5);       // text attached at its middle
    g_.number(42, dim.measurement());
    g_.raw(1, "");
    g_.text(3, dim.styleName());
    g_.raw(100, "AcDbAlignedDimension");
    g_.point(13, dim.firstPoint());
    g_.point(14, dim.secondPoint());
  }

  // A box as a polyface mesh: its eight corners and six faces.
  void box(const Box& b, Handle handle) {
    entityStart("POLYLINE", handle, h_.model.record, b);
    g_.raw(100, "AcDbPolyFaceMesh");
    g_.integer(66, 1);
    g_.point(10, {});
    g_.integer(70, 64);
    g_.integer(71, kBoxVertices);
    g_.integer(72, 6);
    Handle next = handle + 1;
    for (const Point& corner : b.corners()) {
      meshVertex(b, next++, handle, "AcDbPolyFaceMeshVertex", corner, 192);
    }
    for (const auto& face : kBoxFaces) {
      meshVertex(b, next++, handle, "AcDbFaceRecord", {}, 128);
      for (int i = 0; i < 4; ++i) g_.integer(71 + i, face[i]);
    }
    entityStart("SEQEND", next, handle, b);
  }

  [[gnu::always_inline]] void meshVertex(const Box& b, Handle handle, Handle owner,
                                         std::string_view subclass, const Point& p, int flags) {
    entityStart("VERTEX", handle, owner, b);
    g_.raw(100, "AcDbVertex");
    g_.raw(100, subclass);
    g_.point(10, p);
    g_.integer(70, flags);
  }

  // ------------------------------------------------------------ objects

  void objects() {
    beginSection("OBJECTS");
    dictionary(h_.root, 0,
               {{"ACAD_GROUP", h_.groups},
                {"ACAD_LAYOUT", h_.layouts},
                {"ACAD_PLOTSTYLENAME", h_.plotStyles}});
    dictionary(h_.groups, h_.root, {});
    dictionary(h_.layouts, h_.root, {{"Layout1", h_.paper.layout}, {"Model", h_.model.layout}});
    plotStyles();
    layout(h_.model, "Model", 0);
    layout(h_.paper, "Layout1", 1);
    endSection();
  }

  struct Entry {
    std::string_view name;
    Handle handle;
  };

  void dictionaryHead(std::string_view type, Handle handle, Handle owner,
                      std::initializer_list<Entry> entries) {
    g_.raw(0, type);
    g_.handle(5, handle);
    g_.handle(330, owner);
    g_.raw(100, "AcDbDictionary");
    g_.integer(281, 1);
    for (const Entry& e : entries) {
      g_.raw(3, e.name);
      g_.handle(350, e.handle);
    }
  }

  void dictionary(Handle handle, Handle owner, std::initializer_list<Entry> entries) {
    dictionaryHead("DICTIONARY", handle, owner, entries);
  }

  void plotStyles() {
    dictionaryHead("ACDBDICTIONARYWDFLT", h_.plotStyles, h_.root, {{"Normal", h_.normalPlotStyle}});
    g_.raw(100, "AcDbDictionaryWithDefault");
    g_.handle(340, h_.normalPlotStyle);
    g_.raw(0, "ACDBPLACEHOLDER");
    g_.handle(5, h_.normalPlotStyle);
    g_.handle(330, h_.plotStyles);
  }

  void layout(const BlockHandles& b, std::string_view name, int tab) {
    g_.raw(0, "LAYOUT");
    g_.handle(5, b.layout);
    g_.handle(330, h_.layouts);
    g_.raw(100, "AcDbPlotSettings");
    g_.raw(1, "");
    g_.raw(2, "none_device");
    g_.raw(4, "ISO_A3_(420.00_x_297.00_MM)");
    g_.raw(6, "");
    for (int c = 40; c <= 43; ++c) g_.number(c, 0);
    g_.number(44, 420);
    g_.number(45, 297);
    for (int c = 46; c <= 49; ++c) g_.number(c, 0);
    g_.number(140, 0);
    g_.number(141, 0);
    g_.number(142, 1);
    g_.number(143, 1);
    g_.integer(70, tab == 0 ? 1024 : 0);
    g_.integer(72, 1);
    g_.integer(73, 0);
    g_.integer(74, 5);
    g_.raw(7, "");
    g_.integer(75, 16);
    g_.integer(76, 0);
    g_.integer(77, 2);
    g_.integer(78, 300);
    g_.number(147, 1);
    g_.number(148, 0);
    g_.number(149, 0);
    g_.raw(100, "AcDbLayout");
    g_.raw(1, name);
    g_.integer(70, 1);
    g_.integer(71, tab);
    g_.point2(10, 0, 0);
    g_.point2(11, 420, 297);
    g_.point(12, {});
    g_.point(14, extentCorner(false));
    g_.point(15, extentCorner(true));
    g_.number(146, 0);
    g_.point(13, {});
    g_.point(16, {1, 0, 0});
    g_.point(17, {0, 1, 0});
    g_.integer(76, 0);
    g_.handle(330, b.record);
  }

  const Document& d_;
  Groups g_;
  Extents extents_;                     // found while the handles are given out
  std::vector<const Entity*> leftOut_;  // likewise
  Handles h_;
  std::vector<DimensionPlacement> placements_;
};

}  // namespace

std::vector<const Entity*> Document::writeDxf(std::ostream& out) const {
  DxfWriter writer(*this, out);
  writer.write();
  return writer.leftOut();
}

}  // namespace platform::cad
