/*
 * Turns values and caught exceptions into text fit for a message: quoting counts UTF-8 characters
 * rather than bytes, and whatever exception is being handled becomes a Failure.
 */
#include "platform/runtime/failure.h"

#include <new>

namespace platform {
namespace {

constexpr std::size_t kQuotedCharacters = 80;

bool continuesCharacter(char byte) {
  // Bytes of the form 10xxxxxx continue a character, so "é" (C3 A9) counts once.
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The number of bytes of `value`'s first `characters` characters (UTF-8).
std::size_t bytesOfCharacters(std::string_view value, std::size_t characters) {
  std::size_t at = 0;
  for (std::size_t counted = 0; at < value.size() && counted < characters; ++counted) {
    ++at;
    while (at < value.size() && continuesCharacter(value[at])) ++at;
  }
  return at;
}

}  // namespace

std::string quote(std::string_view value) {
  std::string_view shown = value;
  const bool cut = bytesOfCharacters(value, kQuotedCharacters) < value.size();
  // A value of 81 characters keeps 79 and the ellipsis; one of exactly 80 stays whole.
  if (cut) shown = value.substr(0, bytesOfCharacters(value, kQuotedCharacters - 1));
  std::string text = "\"";
  for (const char c : shown) {
    if (c == '\0') {
      text += "\u2400";
    } else {
      text += c;
    }
  }
  return text + (cut ? "\u2026\"" : "\"");
}

Failure currentFailure() {
  try {
    // Rethrown to be sorted by type; with no exception being handled, this ends the program.
    throw;
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return Failure("There is not enough memory to go on");
  } catch (const std::exception& fault) {
    return Failure(fault.what());
  } catch (...) {
    return Failure("An unexpected fault stopped the work");
  }
}

}  // namespace platform
