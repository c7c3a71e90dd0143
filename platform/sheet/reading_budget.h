#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// What reading one workbook may cost, whatever its file holds: the memory of everything the
// reading builds, and the bytes inflated from its parts, a part counted each time it is
// read. A small file can describe far more than either; it is refused once it asks for more.
namespace platform::sheet {

struct ReadingLimits {
  std::size_t memory = std::size_t{256} << 20;
  std::size_t inflated = std::size_t{1} << 30;
};

// Reading would go beyond the budget: what would need more ("cells that would need more
// than 256 MiB of memory").
struct BeyondBudget : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ReadingBudget {
 public:
  explicit ReadingBudget(ReadingLimits limits = {}) : limits_(limits) {}
  ReadingBudget(const ReadingBudget&) = delete;
  ReadingBudget& operator=(const ReadingBudget&) = delete;

  // Takes `bytes` of memory for `what` ("cells"), or throws BeyondBudget.
  void take(std::size_t bytes, std::string_view what) {
    if (bytes > limits_.memory - taken_) refuse(what);
    taken_ += bytes;
  }
  // Gives back memory taken for something no longer held.
  void giveBack(std::size_t bytes) { taken_ -= bytes; }
  std::size_t memoryLeft() const { return limits_.memory - taken_; }

  // Counts `bytes` more inflated: false once the parts read so far inflate beyond the limit.
  [[nodiscard]] bool inflate(std::size_t bytes) {
    inflated_ += bytes;
    return inflated_ <= limits_.inflated;
  }
  std::size_t inflatedLeft() const {
    return inflated_ < limits_.inflated ? limits_.inflated - inflated_ : 0;
  }
  const ReadingLimits& limits() const { return limits_; }

  // Appends `item`, taking the room of the vector's growth for `what`: the room held before
  // a growth and after it stand together for a moment, then the room before is given back.
  template <class T>
  void append(std::vector<T>& into, T item, std::string_view what) {
    if (into.size() == into.capacity()) {
      const std::size_t room = into.empty() ? 4 : into.capacity() * 2;
      const std::size_t before = into.capacity() * sizeof(T);
      take(room * sizeof(T), what);
      into.reserve(room);
      giveBack(before);
    }
    into.push_back(std::move(item));
  }

 private:
  [[noreturn, gnu::cold]] void refuse(std::string_view what) const;

  ReadingLimits limits_;
  std::size_t taken_ = 0;
  std::size_t inflated_ = 0;
};

// What a node of a map takes beside its value: the tree's links and colour.
inline constexpr std::size_t kTreeNodeBytes = 32;

// The memory that a text takes beyond the std::string that holds it.
inline std::size_t textBytes(std::string_view text) {
  return text.size() < sizeof(std::string) / 2 ? 0 : text.size() + 1;
}

}  // namespace platform::sheet
