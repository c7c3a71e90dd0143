/*
 * Binds the program to one CAD release and hands out the spreadsheet and CAD applications, taking
 * a running one first and starting one only when there is none. The bound release is a single
 * value for the whole process, read afresh at each CAD lookup, so `bindRelease` has to come before
 * the calls that should use it. An application attached earlier keeps the release it was started
 * with.
 */
#include "links/links.h"

#include <algorithm>

#include "platform/cad/cad.h"
#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/messages.h"

namespace links {

namespace {

// The order matters at the end: the last entry is the release bound by default. Entries may share
// an application class, and the first two share the interface as well, so a running instance of
// either answers for both.
constexpr Deliverable kDeliverables[] = {
    {"acad2007-64", "2007", "64-bit", "{28B7AA99-C0F9-4C47-995E-8A8D729603A1}",
     "{8F17437C-2EFB-4FC4-8188-EEFA50FE7147}"},
    {"acad2007-32", "2007", "32-bit", "{28B7AA99-C0F9-4C47-995E-8A8D729603A1}",
     "{8F17437C-2EFB-4FC4-8188-EEFA50FE7147}"},
    {"acad2010-32", "2010", "32-bit", "{6D7AE628-FF41-4CD3-91DD-34825BB1A251}",
     "{84F323FC-C179-4704-87E7-E3D576C2599E}"},
    {"acad2010-64", "2010-2012", "64-bit", "{6D7AE628-FF41-4CD3-91DD-34825BB1A251}",
     "{2959C1CC-8577-4EDB-ADDC-6EBBAB147926}"},
    {"acad2013-64", "2013-2014", "64-bit", "{BD0DEB94-63DB-4392-9420-6EEE05094B1F}",
     "{070AA05D-DFC1-4E64-8379-432269B48B07}"},
    {"acad2014-32", "2014", "32-bit", "{BD0DEB94-63DB-4392-9420-6EEE05094B1F}",
     "{7558007D-8677-4FF1-BD48-B66281BD3DD7}"},
    {"acad2015-32", "2015", "32-bit", "{0B628DE4-07AD-4284-81CA-5B439F67C5E6}",
     "{9FD28580-7461-4A57-AF4F-695AF5FDDA35}"},
    {"acad2015-64", "2015-2016", "64-bit", "{0B628DE4-07AD-4284-81CA-5B439F67C5E6}",
     "{1C9CCE52-F48B-42CC-877B-F74905EC7DBC}"},
    {"acad2017-64", "2017", "64-bit", "{0D327DA6-B4DF-4842-B833-2CFF84F0948F}",
     "{10E73D12-A037-47E5-8464-9B0716BE3990}"},
    {"acad2018-32", "2018", "32-bit", "{9AAF0EB6-42D8-46C1-A2EF-679511B37A0D}",
     "{0C57C2E8-8BB0-4E94-81B5-69AA5CE3D636}"},
    {"acad2018-64", "2018", "64-bit", "{9AAF0EB6-42D8-46C1-A2EF-679511B37A0D}",
     "{2007DD78-B05A-422E-AF97-CD08D8DCD8E0}"},
    {"acad2019-64", "2019-2020", "64-bit", "{4AC6DFE1-607B-45B2-B289-D7FBCD44169C}",
     "{6323190E-C6ED-434C-A368-E9314A8D7597}"},
};

platform::cad::Release releaseOf(const Deliverable& deliverable) {
  return {std::string(deliverable.release), std::string(deliverable.applicationClass),
          std::string(deliverable.applicationInterface)};
}

// Set from the table on first use, then overwritten in place by `bindRelease`, so a reference from
// `cadRelease` shows the new release after a later binding.
platform::cad::Release& boundRelease() {
  static platform::cad::Release release = releaseOf(kDeliverables[std::size(kDeliverables) - 1]);
  return release;
}

}  // namespace

std::span<const Deliverable> deliverables() {
  return kDeliverables;
}

void bindRelease(std::string_view release) {
  const auto* found = std::find_if(std::begin(kDeliverables), std::end(kDeliverables),
                                   [&](const Deliverable& d) { return d.release == release; });
  // Checked before the assignment, so an unknown name leaves the earlier binding in force.
  if (found == std::end(kDeliverables))
    throw platform::Failure("There is no deliverable for the CAD release " + std::string(release));
  boundRelease() = releaseOf(*found);
}

const platform::cad::Release& cadRelease() {
  return boundRelease();
}

platform::sheet::Application& attachWorkbook(std::string_view fileName) {
  using platform::sheet::Application;
  // A running application is returned as it is: `fileName` is neither opened nor compared with
  // what it holds.
  if (Application* running = Application::running()) return *running;
  Application& started = Application::start();
  try {
    started.open(fileName);
  } catch (const platform::Failure&) {
    // A started application without its workbook would stand in the way of the next try.
    Application::reset();
    throw;
  }
  return started;
}

platform::cad::Application& attachCad() {
  using platform::cad::Application;
  if (Application* running = Application::running(cadRelease())) return *running;
  Application& started = Application::start(cadRelease());
  // A new instance starts invisible, so it is shown here; one already running keeps the visibility
  // it has.
  started.setVisible(true);
  return started;
}

// Unlike `attachCad`, this starts nothing.
void warnIfNoCad() {
  if (!platform::cad::Application::running(cadRelease()))
    platform::ui::messageBox("lotfan autocad ra baz konid");
}

}  // namespace links
