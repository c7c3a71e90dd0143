#pragma once

namespace wallsections {

// Registers this part's windows and binds the handlers that open them.
void registerWindows();

}  // namespace wallsections
