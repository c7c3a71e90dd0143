#include "tests/driver/drive/log.h"

#include <cstdio>

namespace drive {

Json::Json(std::string_view text) {
  written_ = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        written_ += "\\\"";
        break;
      case '\\':
        written_ += "\\\\";
        break;
      case '\n':
        written_ += "\\n";
        break;
      case '\t':
        written_ += "\\t";
        break;
      case '\r':
        written_ += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          written_ += escaped;
        } else {
          written_ += c;
        }
    }
  }
  written_ += "\"";
}

void Log::write(std::initializer_list<std::pair<std::string_view, Json>> members) {
  out_ << "{";
  const char* separator = "";
  for (const auto& [name, value] : members) {
    out_ << separator << Json(name).written() << ":" << value.written();
    separator = ",";
  }
  out_ << "}\n" << std::flush;
}

}  // namespace drive
