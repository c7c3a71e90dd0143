#include <cstdlib>

#include "platform/sheet/archive.h"
#include "platform/sheet/clipboard.h"
#include "platform/sheet/sheet.h"

namespace platform::sheet {
namespace {

// Every instance of this run; the last one started is the running one.
std::vector<std::unique_ptr<Application>>& instances() {
  static std::vector<std::unique_ptr<Application>> all;
  return all;
}

// "\zendavo.xlsm" stands at the root of the current drive.
std::filesystem::path resolve(std::string_view fileName) {
  if (fileName.size() < 2 || fileName[0] != '\\' || fileName[1] == '\\') {
    return std::filesystem::path(fileName);
  }
  std::string rest(fileName.substr(1));
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  const char* root = std::getenv("ZENDAVO_DRIVE_ROOT");
  return std::filesystem::path(root && *root ? root : "/") / rest;
}

}  // namespace

std::optional<CopiedBlock>& clipboard() {
  static std::optional<CopiedBlock> block;
  return block;
}

Application* Application::running() {
  return instances().empty() ? nullptr : instances().back().get();
}

Application& Application::start() {
  instances().push_back(std::make_unique<Application>(false));
  return *instances().back();
}

Application& Application::install(std::unique_ptr<Workbook> workbook) {
  instances().push_back(std::make_unique<Application>(true));
  Application& application = *instances().back();
  application.active_ = workbook.get();
  application.workbooks_.push_back(std::move(workbook));
  return application;
}

Application& Application::openedByTheUser(const std::filesystem::path& file) {
  return install(Workbook::load(file));
}

void Application::reset() {
  instances().clear();
  clipboard().reset();
}

void Application::saveChangedWorkbooks() {
  std::string failures;
  for (const auto& application : instances()) {
    for (const auto& workbook : application->workbooks_) {
      if (!workbook->changed() || workbook->file().empty()) continue;
      try {
        workbook->save();
      } catch (const Failure& failure) {
        failures += (failures.empty() ? "" : "\n") + std::string(failure.what());
      }
    }
  }
  if (!failures.empty()) throw Failure(failures);
}

Workbook& Application::open(std::string_view fileName) {
  const std::filesystem::path file = resolve(fileName);
  for (const auto& workbook : workbooks_) {
    std::error_code error;
    if (!workbook->file().empty() && std::filesystem::equivalent(workbook->file(), file, error)) {
      active_ = workbook.get();
      return *workbook;
    }
  }
  const std::string failed =
      "The design workbook " + std::string(fileName) + " could not be opened: ";
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error))
    throw Failure(failed + "no file " + file.string());
  try {
    workbooks_.push_back(Workbook::load(file));
  } catch (const UnreadableWorkbook& unreadable) {
    throw Failure(failed + unreadable.file() + " " + unreadable.problem());
  }
  active_ = workbooks_.back().get();
  return *active_;
}

Workbook& Application::activeWorkbook() {
  if (!active_) throw Failure("The spreadsheet application has no workbook open");
  return *active_;
}

Worksheet& Application::worksheet(int position) {
  return activeWorkbook().worksheet(position);
}

void startUp() {
  const char* file = std::getenv("ZENDAVO_WORKBOOK");
  if (!file || !*file) return;
  try {
    Application::openedByTheUser(file);
  } catch (const Failure&) {
    throw;
  } catch (...) {
    throw Failure("The workbook " + std::string(file) +
                  " could not be opened: " + currentFailure().what());
  }
}

}  // namespace platform::sheet
