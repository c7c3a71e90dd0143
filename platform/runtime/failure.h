#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The one failure type of the program: a statement that cannot be carried out.
// The handler at the top of a command reports its message in plain words.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform
