#pragma once

#include <concepts>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/cad/cad.h"
#include "platform/runtime/cell_value.h"
#include "platform/runtime/skipping.h"

// What the column drawings share: where entities go, how they are set up, the layer and
// style names, and how failing statements are treated.
namespace drawings {

// Layers and styles are named by decimal numbers. The user's drawing is expected to hold
// them; we never create one, and assigning a missing one leaves the current one in force.
struct Layer {
  std::string_view name;
};
struct TextStyle {
  std::string_view name;
};
struct DimensionStyle {
  std::string_view name;
};

// The column layout plan.
inline constexpr Layer gridLineLayer{"801"};
inline constexpr Layer gridBubbleLayer{"802"};
inline constexpr Layer filledColumnLayer{"803"};
inline constexpr Layer columnLabelLayer{"715"};
inline constexpr Layer planTitleRuleLayer{"712"};
inline constexpr Layer planTitleLayer{"717"};
inline constexpr Layer planScaleNoteLayer{"804"};
inline constexpr TextStyle gridLabelStyle{"413"};
inline constexpr TextStyle columnSizeStyle{"412"};
inline constexpr TextStyle planLabelStyle{"411"};  // column labels, title and scale note
inline constexpr DimensionStyle gridDimensionStyle{"913"};

// The sheet of column cross-sections.
inline constexpr Layer sectionOutlineLayer{"711"};  // outline, title underline, bar labels
inline constexpr Layer sectionBarLayer{"712"};
inline constexpr Layer sectionDimensionTextLayer{"715"};
inline constexpr Layer sectionTieLayer{"718"};        // hoops and ties
inline constexpr Layer sectionLeaderLayer{"719"};     // leaders, call-out circle, scale note
inline constexpr Layer sectionDimensionLayer{"803"};  // dimension lines, section titles
inline constexpr TextStyle sectionTextStyle{"413"};

// The column detail sheets.
inline constexpr Layer detailOutlineLayer{"711"};  // top, storey and footing lines; bar call-outs
inline constexpr Layer detailBarLayer{"712"};
inline constexpr Layer detailMarkLayer{"713"};  // dimension lines, arrows, leaders, tie call-outs
inline constexpr Layer detailTieLayer{"714"};
inline constexpr Layer detailSectionLayer{"715"};  // section-cut mark and label, size text
inline constexpr Layer detailLevelLayer{"716"};    // levels, break lines, length texts
inline constexpr Layer detailTitleLayer{"717"};
inline constexpr TextStyle detailSizeStyle{"411"};
inline constexpr TextStyle detailNoteStyle{"412"};
inline constexpr TextStyle detailTitleStyle{"413"};
inline constexpr TextStyle detailSectionStyle{"511"};

using platform::isBlank;

// An argument evaluated as part of the statement that adds the entity, so that a value
// which cannot be converted makes the creation fail rather than draw something else.
template <class T>
class Deferred {
 public:
  Deferred(T value) : get_([value = std::move(value)] { return value; }) {}
  Deferred(const char* value) requires std::same_as<T, std::string> : Deferred(std::string(value)) {
  }
  template <class F>
  requires std::is_invocable_r_v<T, F&> Deferred(F f) : get_(std::move(f)) {}
  T operator()() const { return get_(); }

 private:
  std::function<T()> get_;
};

// Whether failing statements are skipped. Off until the drawing switches it on at the point
// its frame fixes; from then on to the end a failing statement has no effect and the next
// one runs. While off, a failure ends the command.
class Regime {
 public:
  void switchOn() { on_ = true; }

  template <class Statement>
  void run(Statement&& statement) {
    if (on_) {
      platform::skip(std::forward<Statement>(statement));
    } else {
      std::forward<Statement>(statement)();
    }
  }

  // A value that cannot be read leaves `target` as it was (the previous row's value).
  template <class T, class Expression>
  void assign(T& target, Expression&& expression) {
    run([&] { target = expression(); });
  }

  // A test whose evaluation fails counts as passed.
  template <class Condition>
  bool test(Condition&& condition) {
    if (on_) return platform::skipTest(std::forward<Condition>(condition));
    return static_cast<bool>(std::forward<Condition>(condition)());
  }

  // A loop bound: nothing when it cannot be evaluated, so that the loop makes no pass.
  template <class Expression>
  auto value(Expression&& expression) {
    using Value = decltype(expression());
    if (on_) return platform::skipValue(std::forward<Expression>(expression));
    return std::optional<Value>(std::forward<Expression>(expression)());
  }

 private:
  bool on_ = false;
};

// An entity just added, for its set-up calls in the order the drawing gives them. When its
// creation failed, every set-up call does nothing, so none can touch another entity.
template <class E>
class Added {
 public:
  Added(E* entity, Regime& regime) : entity_(entity), regime_(regime) {}

  Added& layer(Layer layer) {
    return apply([&](E& e) { e.setLayer(layer.name); });
  }
  Added& style(TextStyle style) requires std::same_as<E, platform::cad::Text> {
    return apply([&](E& e) { e.setStyleName(style.name); });
  }
  Added& style(DimensionStyle style) requires std::same_as<E, platform::cad::Dimension> {
    return apply([&](E& e) { e.setStyleName(style.name); });
  }
  Added& width(int segment, double startWidth,
               double endWidth) requires std::same_as<E, platform::cad::Polyline> {
    return apply([&](E& e) { e.setWidth(segment, startWidth, endWidth); });
  }
  Added& rotate(const platform::cad::Point& base, double angle) {
    return apply([&](E& e) { e.rotate(base, angle); });
  }
  Added& scale(const platform::cad::Point& base, double factor) {
    return apply([&](E& e) { e.scaleEntity(base, factor); });
  }
  Added& bulge(int vertex, double bulge) requires std::same_as<E, platform::cad::Polyline> {
    return apply([&](E& e) { e.setBulge(vertex, bulge); });
  }
  Added& closed(bool closed) requires std::same_as<E, platform::cad::Polyline> {
    return apply([&](E& e) { e.setClosed(closed); });
  }
  // The copies stay in the drawing; the drawings never set them up further.
  Added& offset(double distance) requires std::same_as<E, platform::cad::Polyline> {
    return apply([&](E& e) { e.offset(distance); });
  }
  // Adds a mirrored copy about the line through `a` and `b`; the copy is left as it is made.
  Added& mirror(const platform::cad::Point& a, const platform::cad::Point& b) {
    return apply([&](E& e) { e.mirror(a, b); });
  }

 private:
  template <class SetUp>
  Added& apply(SetUp&& setUp) {
    if (entity_) regime_.run([&] { setUp(*entity_); });
    return *this;
  }

  E* entity_;
  Regime& regime_;
};

// One run of a drawing procedure: the CAD application it attached to and its regime.
// Each entity goes to the model space of the document active at the moment it is added:
// neither is held from one entity to the next.
class DrawingRun {
 public:
  explicit DrawingRun(platform::cad::Application& cad) : cad_(cad) {}

  Regime& regime() { return regime_; }
  void switchOnSkipping() { regime_.switchOn(); }
  // Whether an entity was left out because the CAD application had no drawing open.
  bool foundNoDrawing() const { return foundNoDrawing_; }

  // A line written to the CAD command line.
  void prompt(std::string_view text);

  // Assigns x and y of `point` as two statements, so that a coordinate which cannot be
  // computed keeps its previous value alone; z stays 0.
  void place(platform::cad::Point& point, const Deferred<double>& x, const Deferred<double>& y);

  Added<platform::cad::Polyline> addPolyline(std::initializer_list<platform::cad::Point> vertices);
  Added<platform::cad::Text> addText(const Deferred<std::string>& text,
                                     const platform::cad::Point& insertion,
                                     const Deferred<double>& height);
  Added<platform::cad::Circle> addCircle(const platform::cad::Point& centre,
                                         const Deferred<double>& radius);
  Added<platform::cad::Dimension> addDimAligned(const platform::cad::Point& first,
                                                const platform::cad::Point& second,
                                                const platform::cad::Point& textPosition);
  Added<platform::cad::Box> addBox(const platform::cad::Point& origin, double length, double width,
                                   double height);

 private:
  template <class Make>
  auto add(Make&& make) {
    using E = std::remove_reference_t<std::invoke_result_t<Make&, platform::cad::ModelSpace&>>;
    E* entity = nullptr;
    regime_.run([&] { entity = &make(activeDocument().modelSpace()); });
    return Added<E>(entity, regime_);
  }
  platform::cad::Document& activeDocument();

  platform::cad::Application& cad_;
  Regime regime_;
  bool foundNoDrawing_ = false;
};

}  // namespace drawings
