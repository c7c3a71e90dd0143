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

// Assigns the value of `expression` to `target`; on failure `target` keeps its value.
template <class T, class Expression>
void skipAssign(T& target, Expression&& expression) {
  try {
    target = std::forward<Expression>(expression)();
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

// The value of `expression`, or nothing when it fails: a counted loop whose bound
// fails makes no pass.
template <class Expression>
auto skipValue(Expression&& expression)
    -> std::optional<decltype(std::forward<Expression>(expression)())> {
  try {
    return std::forward<Expression>(expression)();
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// A counted loop under the regime: its bounds are evaluated once, and when
// either fails the loop makes no pass rather than running without end.
template <class First, class Last, class Body>
void skipFor(First&& first, Last&& last, Body&& body) {
  const auto from = skipValue(std::forward<First>(first));
  const auto to = skipValue(std::forward<Last>(last));
  if (!from || !to) return;
  for (auto i = *from; i <= *to; ++i) body(i);
}

}  // namespace platform
