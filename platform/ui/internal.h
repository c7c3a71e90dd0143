#pragma once

#include <string_view>

#include "platform/ui/ui.h"

// What windows and controls need of the registry and of each other.
namespace platform::ui::detail {

const Handler* findHandler(std::string_view window, std::string_view control, Event event);
// Takes the window out of the registry; it is destroyed once no handler runs any more.
void retire(std::string_view window);
// The user's input to the program's windows: watched from the first window on, told of
// each command's start, and what reached them while a command ran is thrown away when it
// ends, with every other event that waits taken (see input.cpp).
void watchInput();
void commandStarts();
void discardWaitingInput();

}  // namespace platform::ui::detail
