#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/ui.h"

namespace app {

// A Click handler of a control named "Window.Control".
struct Binding {
  std::string_view control;
  platform::ui::Handler handler;
};

void bindClicks(std::vector<Binding> bindings);

void registerMainWindow();
void registerNoticeWindows();

}  // namespace app
