#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "platform/sheet/cell_store.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "tests/support/put_cell.h"
#include "tests/ui/qt_environment.h"

// The program's windows on an installed workbook, with the message boxes recorded.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::registerWindows();
    platform::ui::setMessageSink([this](const platform::ui::Message& message) {
      messages.push_back(message.text);
      return platform::ui::Answer::Ok;
    });
    app::start();
  }
  void TearDown() override {
    resetUi();
    platform::sheet::Application::reset();
  }

  // Installed as the running application's workbook, every cell untouched.
  static void useWorkbook(const std::string& cells) {
    auto& book = platform::sheet::Application::install(platform::sheet::Workbook::fromCells(cells))
                     .activeWorkbook();
    for (int position = 1; position <= book.worksheetCount(); ++position)
      platform::sheet::cellStore(book.worksheet(position)).markSaved();
  }
  static platform::sheet::Worksheet& sheet(int position) {
    return platform::sheet::Application::running()->worksheet(position);
  }
  static platform::CellValue cell(int position, std::string_view address) {
    return sheet(position).range(address).value();
  }
  static void setCell(int position, std::string_view address, const platform::CellValue& value) {
    putCell(sheet(position), address, value);
  }
  // The cells written or emptied on a worksheet since the workbook was installed.
  static const std::set<std::pair<long, long>>& touched(int position) {
    return platform::sheet::cellStore(sheet(position)).touched();
  }
  // Nothing written to either settings worksheet since the workbook was installed.
  static bool settingsUntouched() { return touched(13).empty() && touched(14).empty(); }

  static platform::ui::Control& control(const std::string& path) {
    return platform::ui::control(path);
  }
  static void click(const std::string& path) { control(path).click(); }
  static void type(const std::string& path, const std::string& text) { control(path).type(text); }
  static std::string text(const std::string& path) { return control(path).text(); }
  static int value(const std::string& path) { return control(path).value(); }
  static bool shown(std::string_view window) {
    return platform::ui::isLoaded(window) && platform::ui::window(window).visible();
  }

  // Menu tools > "column and beam".
  static void openForm2() { click("Form1.colbeam"); }

  std::vector<std::string> messages;
};
