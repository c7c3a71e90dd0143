/*
 * Gives each drawing test a spreadsheet and a CAD application of its own, and reads back what was
 * drawn from the shared CAD journal. Both applications and the journal are process-wide, so they
 * are reset around every test and again by each install.
 */
#include "tests/drawings/drawing_fixture.h"

#include <algorithm>

#include "links/links.h"
#include "platform/sheet/sheet.h"

namespace cad = platform::cad;
namespace sheet = platform::sheet;

namespace {

// No application running, and a journal that keeps calls from now on.
void startAfresh() {
  sheet::Application::reset();
  cad::Application::reset();
  cad::Application::journal().setKeeping(true);
}

}  // namespace

void DrawingTest::SetUp() {
  startAfresh();
}

void DrawingTest::TearDown() {
  sheet::Application::reset();
  cad::Application::reset();
  cad::Application::journal().setKeeping(false);
}

void DrawingTest::install(std::string_view cells, std::unique_ptr<cad::Document> drawing) {
  startAfresh();
  sheet::Application::install(sheet::Workbook::fromCells(cells));
  cad::Application::install(links::cadRelease(), std::move(drawing));
  // Cleared last, so that a case sees only the calls made after its installation.
  cad::Application::journal().clear();
}

cad::Document& DrawingTest::drawing() {
  return cad::Application::running(links::cadRelease())->activeDocument();
}

std::vector<std::string> DrawingTest::fullJournal() const {
  return cad::Application::journal().texts();
}

std::vector<std::string> DrawingTest::entityCalls() const {
  std::vector<std::string> out;
  for (const cad::Call& call : cad::Application::journal().calls()) {
    if (call.object != "Application" && call.object != "Document") out.push_back(call.text());
  }
  return out;
}

std::vector<std::string> DrawingTest::callsFrom(std::string_view first, size_t count) const {
  const std::vector<std::string> calls = entityCalls();
  auto start = std::find_if(calls.begin(), calls.end(),
                            [&](const std::string& call) { return call.starts_with(first); });
  // With no match, start is the end and the result is empty. Near the end the count is cut: 10
  // calls, a match at index 8 and a count of 4 give 2 calls.
  const auto available = static_cast<size_t>(calls.end() - start);
  return {start, start + static_cast<std::ptrdiff_t>(std::min(count, available))};
}
