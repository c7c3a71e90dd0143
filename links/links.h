#pragma once

#include <span>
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
// A workbook that cannot be opened fails, and leaves no application running.
platform::sheet::Application& attachWorkbook(std::string_view fileName);

// The running CAD application of the bound release, or a new visible one.
platform::cad::Application& attachCad();

// Tells the user to open the CAD application when none of the bound release runs.
void warnIfNoCad();

// One deliverable and the CAD release family whose automation library it is bound to.
struct Deliverable {
  std::string_view release;  // "acad2019-64": the deliverable is zendavo-acad2019-64
  std::string_view family;
  std::string_view installation;
  std::string_view applicationClass;
  std::string_view applicationInterface;
};

// The twelve deliverables.
std::span<const Deliverable> deliverables();

// Binds the program to the release of one deliverable ("acad2019-64"); an unknown one
// fails. Until then it is bound to acad2019-64.
void bindRelease(std::string_view release);

// The CAD release the program is bound to.
const platform::cad::Release& cadRelease();

}  // namespace links
