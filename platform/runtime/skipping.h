#pragma once

#include <optional>
#include <utility>

#include "platform/runtime/failure.h"

namespace platform {

// The skipping regime: a statement that fails has no effect and the next one runs.
// Each helper guards exactly one statement, so a failure never skips what follows.

// Runs one statement, swallowing its failure.
template <class Statement>
void skip(Statement&& statement) {
  try {
    std::forward<Statement>(statement)();
  } catch (const Failure&) {
  }
}

// A test whose evaluation fails counts as passed: the statements it guards run.
template <class Condition>
bool skipTest(Condition&& condition) {
  try {
    return static_cast<bool>(std::forward<Condition>(condition)());
  } catch (const Failure&) {
    return true;
  }
}

// The value of `expression`, or nothing when it fails.
template <class Expression>
auto skipValue(Expression&& expression)
    -> std::optional<decltype(std::forward<Expression>(expression)())> {
  try {
    return std::forward<Expression>(expression)();
  } catch (const Failure&) {
    return std::nullopt;
  }
}

}  // namespace platform
