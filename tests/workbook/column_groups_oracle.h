#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime/cell_value.h"

// Random column tables and the column grouping as it first ran, comparing every row with
// every row after it: what the pass must leave on any table.
namespace grouptest {

// Installs a program's workbook whose column table has `rows` rows drawn from a few patterns,
// with entries that mix numbers, numbers typed as text, texts, truth values and empty-like
// values (empty, 0, the empty text); one entry or label in `errorEvery` is an error value
// (none when 0). The same seed gives the same table.
void installRandomTable(unsigned seed, long rows, int errorEvery);

// Runs every row against every row after it, as the pass first did.
void groupAllPairs();

// What a pass left in the installed workbook: R and S of the table's rows and the one after,
// and the failure it ended with, if any.
struct Outcome {
  std::vector<platform::CellValue> groups;
  std::optional<std::string> failure;
  bool operator==(const Outcome&) const = default;
};
Outcome outcomeOf(void (*pass)(), long rows);

}  // namespace grouptest
