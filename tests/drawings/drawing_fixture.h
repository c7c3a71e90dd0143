#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drawings/drawings.h"
#include "platform/cad/cad.h"

// A spreadsheet and a CAD application installed directly, as if they were running, for
// drawing tests that check the CAD journal, which keeps calls throughout.
class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs the workbook described by `cells` and a CAD application of the bound release
  // with `drawing` open (none when null) as the only running ones, with an empty journal:
  // each call starts a case of its own.
  void install(std::string_view cells,
               std::unique_ptr<platform::cad::Document> drawing =
                   platform::cad::Document::fromTemplate(drawings::drawingTemplate()));
  platform::cad::Document& drawing();

  // The journal without the calls on the application and the document (attaching and the
  // lookups of the active document, its model space and its utility).
  std::vector<std::string> entityCalls() const;
  // The calls from the first one that begins with `first`, `count` of them.
  std::vector<std::string> callsFrom(std::string_view first, size_t count) const;
  std::vector<std::string> fullJournal() const;
};
