#include "tests/driver/drive/log.h"

#include <chrono>
#include <cstdio>

namespace drive {
namespace {

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0: no overlong
// forms, no surrogates, nothing beyond U+10FFFF.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size() || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

void escapeCharacter(std::string& written, char c) {
  switch (c) {
    case '"':
      written += "\\\"";
      break;
    case '\\':
      written += "\\\\";
      break;
    case '\n':
      written += "\\n";
      break;
    case '\t':
      written += "\\t";
      break;
    case '\r':
      written += "\\r";
      break;
    default:
      if (static_cast<unsigned char>(c) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        written += escaped;
      } else {
        written += c;
      }
  }
}

// The steady clock (CLOCK_MONOTONIC on Linux) in seconds, to the microsecond.
std::string secondsNow() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  char written[32];
  std::snprintf(written, sizeof written, "%.6f", std::chrono::duration<double>(now).count());
  return written;
}

}  // namespace

// The log stays valid JSON whatever a text holds: a byte that is no part of well-formed
// UTF-8 is written as the replacement character.
Json::Json(std::string_view text) {
  written_ = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = sequenceLength(text, at);
    if (length == 0) {
      written_ += "\\ufffd";
      ++at;
    } else if (length == 1) {
      escapeCharacter(written_, text[at++]);
    } else {
      written_.append(text, at, length);
      at += length;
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
  if (times_) out_ << separator << "\"at\":" << secondsNow();
  out_ << "}\n" << std::flush;
}

}  // namespace drive
