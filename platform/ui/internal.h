#pragma once

#include <string_view>

#include "platform/ui/ui.h"

// What windows and controls need of the registry.
namespace platform::ui::detail {

const Handler* findHandler(std::string_view window, std::string_view control, Event event);
// Takes the window out of the registry; it is destroyed once no handler runs any more.
void retire(std::string_view window);

}  // namespace platform::ui::detail
