#pragma once

#include <vector>

#include "platform/ui/design.h"

namespace app {

// A wire-frame city standing on `base`, drawn across `width` twips from `left`.
std::vector<platform::ui::PictureLine> wireFrameCity(int left, int base, int width,
                                                     platform::ui::Colour colour);

}  // namespace app
