#pragma once

#include <ctime>
#include <string>

namespace platform {

// A moment in the desk's local time, as `format` (strftime's) writes it.
inline std::string localTimeText(std::time_t moment, const char* format) {
  std::tm local{};
  ::localtime_r(&moment, &local);
  char text[64];
  return std::string(text, std::strftime(text, sizeof text, format, &local));
}

}  // namespace platform
