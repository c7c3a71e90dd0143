#include "app/pictures.h"

namespace app {

namespace {

// One building, in thousandths of the city's width: where it starts, how wide and how tall
// it is, and how many storeys its frame shows.
struct Building {
  int left, width, height, storeys;
};

constexpr Building kCity[] = {
    {0, 70, 180, 4},   {60, 90, 320, 8},    {160, 60, 240, 6}, {230, 110, 420, 10},
    {350, 70, 260, 6}, {430, 100, 500, 12}, {540, 80, 300, 7}, {630, 120, 380, 9},
    {760, 60, 220, 5}, {830, 90, 340, 8},   {930, 70, 200, 4},
};

}  // namespace

std::vector<platform::ui::PictureLine> wireFrameCity(int left, int base, int width,
                                                     platform::ui::Colour colour) {
  std::vector<platform::ui::PictureLine> lines;
  auto add = [&](int x1, int y1, int x2, int y2) {
    lines.push_back({.ends = {x1, y1, x2, y2}, .colour = colour});
  };
  for (const Building& b : kCity) {
    const int x1 = left + b.left * width / 1000;
    const int x2 = left + (b.left + b.width) * width / 1000;
    const int top = base - b.height * width / 4000;
    add(x1, base, x1, top);
    add(x2, base, x2, top);
    for (int storey = 0; storey <= b.storeys; ++storey) {
      const int y = top + (base - top) * storey / b.storeys;
      add(x1, y, x2, y);
    }
    add(x1, top, x2, base);
  }
  add(left, base, left + width, base);
  return lines;
}

}  // namespace app
