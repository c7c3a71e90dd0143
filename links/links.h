#pragma once

#include <string_view>

namespace platform::sheet {
class Application;
}
namespace platform::cad {
class Application;
struct Release;
}  // namespace platform::cad

namespace links {

// The design workbook's file names; which one a caller passes is fixed per caller.
inline constexpr std::string_view kZendavoWorkbook = "\\zendavo.xlsm";
inline constexpr std::string_view kZendhavoWorkbook = "\\zendhavo.xlsm";

// The running spreadsheet application, or a new invisible one that has opened `fileName`.
platform::sheet::Application& attachWorkbook(std::string_view fileName);

// The running CAD application of the bound release, or a new visible one.
platform::cad::Application& attachCad();

// Tells the user to open the CAD application when none of the bound release runs.
void warnIfNoCad();

// The CAD release this deliverable is bound to.
const platform::cad::Release& cadRelease();

}  // namespace links
