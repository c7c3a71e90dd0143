#include <algorithm>
#include <cmath>

#include "platform/runtime/failure.h"
#include "platform/sheet/address.h"
#include "platform/sheet/sheet.h"

namespace platform::sheet {
namespace {

bool isBlank(const CellValue& value) {
  return value.isEmpty() || (value.isText() && value.textValue().empty());
}

bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// A file can hold neither an infinite number nor a text that is not Unicode.
void checkStorable(const CellValue& value) {
  if (value.isNumber() && !std::isfinite(value.numberValue())) {
    throw Failure("A cell cannot hold a number that is infinite or not a number");
  }
  if (value.isText() && !validUtf8(value.textValue())) {
    throw Failure("A cell cannot hold a text that is not valid UTF-8");
  }
}

}  // namespace

Range Worksheet::range(std::string_view a1) {
  return Range(*this, parseAddress(a1));
}

Range Worksheet::cells(long row, long column) {
  checkCell(row, column);
  return Range(*this, {row, column, row, column});
}

CellValue Worksheet::cell(long row, long column) const {
  checkCell(row, column);
  const auto col = columns_.find(column);
  if (col == columns_.end()) return {};
  const auto found = col->second.find(row);
  return found == col->second.end() ? CellValue() : found->second.value;
}

void Worksheet::setCell(long row, long column, const CellValue& value) {
  checkCell(row, column);
  checkStorable(value);
  touched_.emplace(row, column);
  auto col = columns_.find(column);
  if (col == columns_.end()) {
    if (value.isEmpty()) return;
    col = columns_.emplace(column, Column()).first;
  }
  auto found = col->second.find(row);
  if (found == col->second.end()) {
    if (!value.isEmpty()) col->second.emplace(row, Cell{value, false, false});
  } else if (value.isEmpty() && !found->second.fromFile) {
    col->second.erase(found);
    if (col->second.empty()) columns_.erase(col);
  } else {
    found->second = Cell{value, found->second.fromFile, false};
  }
}

void Worksheet::loadCell(long row, long column, Cell cell) {
  Column& col = columns_[column];
  col.insert_or_assign(col.end(), row, std::move(cell));
}

void Worksheet::eraseArea(const Area& area) {
  for (auto col = columns_.lower_bound(area.left);
       col != columns_.end() && col->first <= area.right;) {
    Column& cells = col->second;
    auto cell = cells.lower_bound(area.top);
    while (cell != cells.end() && cell->first <= area.bottom) {
      touched_.emplace(cell->first, col->first);
      cell = cells.erase(cell);
    }
    col = cells.empty() ? columns_.erase(col) : std::next(col);
  }
}

void Worksheet::emptyArea(const Area& area) {
  for (auto col = columns_.lower_bound(area.left);
       col != columns_.end() && col->first <= area.right;) {
    Column& cells = col->second;
    auto cell = cells.lower_bound(area.top);
    while (cell != cells.end() && cell->first <= area.bottom) {
      Cell& held = cell->second;
      if (!held.value.isEmpty() || held.formula) touched_.emplace(cell->first, col->first);
      if (held.fromFile) {
        held = Cell{CellValue(), true, false};
        ++cell;
      } else {
        cell = cells.erase(cell);
      }
    }
    col = cells.empty() ? columns_.erase(col) : std::next(col);
  }
}

void Worksheet::toggleFilter(const Area& area) {
  if (filter_) {
    filter_.reset();
  } else {
    filter_ = Filter{area, std::nullopt};
  }
}

void Worksheet::filterNonBlank(const Area& area, long column) {
  std::vector<long> shown;
  const auto col = columns_.find(column);
  if (col != columns_.end()) {
    for (auto cell = col->second.upper_bound(area.top);
         cell != col->second.end() && cell->first <= area.bottom; ++cell) {
      if (!isBlank(cell->second.value)) shown.push_back(cell->first);
    }
  }
  filter_ = Filter{area, std::move(shown)};
}

long Worksheet::hiddenRows(long first, long last) const {
  if (!filter_ || !filter_->shownRows) return 0;
  first = std::max(first, filter_->area.top + 1);
  last = std::min(last, filter_->area.bottom);
  if (first > last) return 0;
  const std::vector<long>& shown = *filter_->shownRows;
  const auto shownCount = std::upper_bound(shown.begin(), shown.end(), last) -
                          std::lower_bound(shown.begin(), shown.end(), first);
  return last - first + 1 - static_cast<long>(shownCount);
}

bool Worksheet::rowHidden(long row) const {
  return hiddenRows(row, row) == 1;
}

}  // namespace platform::sheet
