/*
 * Words the refusal of memory, shifting the limit's bytes right by 20 to give MiB.
 */
#include "platform/sheet/reading_budget.h"

namespace platform::sheet {

void ReadingBudget::refuse(std::string_view what) const {
  throw BeyondBudget(std::string(what) + " that would need more than " +
                     std::to_string(limits_.memory >> 20) + " MiB of memory");
}

}  // namespace platform::sheet
