#pragma once

namespace walls {

// Registers this part's windows and binds the handlers that open them.
void registerWindows();

}  // namespace walls
