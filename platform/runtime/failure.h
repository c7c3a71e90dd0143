#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// The one failure type of the program: a statement that cannot be carried out.
// The handler at the top of a command reports its message in plain words.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// A value as a message quotes it: in double quotes, at most 80 characters, the 80th an
// ellipsis when the value is longer; a NUL shows as "␀" so that the message goes on after it.
std::string quote(std::string_view value);

// The exception being handled, as a Failure to report: whatever ends a command or a save
// is told in the same way, running out of memory included. Call it only inside a catch.
Failure currentFailure();

}  // namespace platform
