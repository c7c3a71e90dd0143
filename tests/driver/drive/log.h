#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace drive {

// A JSON value already written out: a text, a number, a truth value or null.
class Json {
 public:
  Json(std::string_view text);
  Json(const char* text) : Json(std::string_view(text)) {}
  Json(const std::string& text) : Json(std::string_view(text)) {}
  Json(int number) : written_(std::to_string(number)) {}
  Json(bool truth) : written_(truth ? "true" : "false") {}
  static Json null() { return Json(); }

  const std::string& written() const { return written_; }

 private:
  Json() : written_("null") {}
  std::string written_;
};

// One JSON object per line, its members in the order given; with `times`, then "at": the
// moment of writing in seconds on the steady clock, which every process of the machine shares.
class Log {
 public:
  Log(std::ostream& out, bool times) : out_(out), times_(times) {}
  void write(std::initializer_list<std::pair<std::string_view, Json>> members);

 private:
  std::ostream& out_;
  bool times_;
};

}  // namespace drive
