/*
 * Writes recorded calls out in two forms, a line for people and a JSON object. Both share the same
 * argument formatting, steered by a Style that holds the number function, the words and the
 * brackets of each form. Call::text and Call::json add the object, member and outcome around the
 * arguments, and Journal runs them over its calls in order.
 */
#include <cmath>
#include <cstdio>
#include <ostream>

#include "platform/cad/cad.h"
#include "platform/runtime/numbers.h"

namespace platform::cad {
namespace {

// A failed call may carry an infinity or NaN, which has no general number form.
std::string numberForPeople(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return numberText(value);
}

// Escapes quotes, backslashes and control characters; other bytes pass through, so UTF-8 text
// stays as it is. The people's form uses it for string arguments too.
std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // The escape takes six characters and a terminating null, which fits in the eight.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

// JSON has no literal for infinity or NaN, so these become quoted strings.
std::string jsonNumber(double value) {
  return std::isfinite(value) ? numberText(value) : jsonString(numberForPeople(value));
}

struct Style {
  std::string (*number)(double);
  const char* separator;
  const char* yes;
  const char* no;
  const char* pointOpen;
  const char* pointClose;
};

constexpr Style kPeople{numberForPeople, ", ", "True", "False", "(", ")"};
constexpr Style kJson{jsonNumber, ",", "true", "false", "[", "]"};

template <class Item, class Format>
std::string joined(const std::vector<Item>& items, const Style& style, Format format) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += style.separator;
    out += format(items[i]);
  }
  return out;
}

// A point takes the style's own brackets, (x, y, z) for people and [x,y,z] in JSON, while a list
// of numbers has square brackets in both.
std::string argumentText(const Argument& argument, const Style& style) {
  struct Visitor {
    const Style& style;
    std::string operator()(double v) const { return style.number(v); }
    std::string operator()(bool v) const { return v ? style.yes : style.no; }
    std::string operator()(const std::string& v) const { return jsonString(v); }
    std::string operator()(const Point& p) const {
      return style.pointOpen + joined(std::vector{p.x, p.y, p.z}, style, style.number) +
             style.pointClose;
    }
    std::string operator()(const std::vector<double>& v) const {
      return "[" + joined(v, style, style.number) + "]";
    }
  };
  return std::visit(Visitor{style}, argument);
}

std::string argumentList(const std::vector<Argument>& arguments, const Style& style) {
  return joined(arguments, style, [&](const Argument& a) { return argumentText(a, style); });
}

}  // namespace

// An entity or result of 0 means there is none and is left out. A full line has the shape
// Object#12.Member(...) -> #15 failed.
std::string Call::text() const {
  std::string out = object;
  if (entity != 0) out += "#" + std::to_string(entity);
  out += "." + member + "(" + argumentList(arguments, kPeople) + ")";
  if (result != 0) out += " -> #" + std::to_string(result);
  if (failed) out += " failed";
  return out;
}

std::string Call::json() const {
  std::string out = "{\"object\":" + jsonString(object);
  if (entity != 0) out += ",\"entity\":" + std::to_string(entity);
  out += ",\"member\":" + jsonString(member);
  out += ",\"arguments\":[" + argumentList(arguments, kJson) + "]";
  // The entity and result keys are absent when 0, whereas "failed" is written for each call.
  if (result != 0) out += ",\"result\":" + std::to_string(result);
  out += std::string(",\"failed\":") + (failed ? "true" : "false") + "}";
  return out;
}

std::vector<std::string> Journal::texts() const {
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (const Call& call : calls_) out.push_back(call.text());
  return out;
}

void Journal::writeJsonLines(std::ostream& out) const {
  // Line breaks inside strings are escaped by jsonString, so each call stays on one line.
  for (const Call& call : calls_) out << call.json() << '\n';
}

}  // namespace platform::cad
