/*
 * Keeps the CAD instances of this process in one shared record, and finds, starts, shows, saves
 * and ends them. Both the program's start and the user's go through `install`, which hands the
 * first drawing to `open`; the template must be set before, as each drawing is made from it at
 * that moment. Instances and their drawings are held oldest first, so searches run from the back
 * and the last drawing is the active one.
 */
#include <QApplication>
#include <cstdlib>
#include <optional>

#include "platform/cad/cad.h"
#include "platform/cad/window.h"

namespace platform::cad {
namespace {

// The instances running in this process, oldest first, and the number of new
// drawings made so far (for their names).
struct Instances {
  // Held by pointer, so references handed out stay valid when the vector grows.
  std::vector<std::unique_ptr<Application>> running;
  // Counted over all instances, so two instances never give new drawings the same name.
  int drawingsMade = 0;
  DrawingTemplate drawingTemplate;
  std::filesystem::path newDrawingFolder;
};

Instances& instances() {
  static Instances all;
  return all;
}

// "Drawing<N>.dxf", as new drawings are named.
bool newDrawingName(std::string_view name) {
  if (!name.starts_with("Drawing") || !name.ends_with(".dxf")) return false;
  // Takes off the 7 characters of "Drawing" and the 4 of ".dxf": "Drawing12.dxf" leaves "12", and
  // "Drawing.dxf" leaves nothing and is turned down.
  const std::string_view number = name.substr(7, name.size() - 11);
  return !number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos;
}

// A failed save of a drawing, with what can still be done with it.
FailedSave failedSave(Document& drawing) {
  // To be called while the failure is being handled, since `currentFailure` gives the reason. The
  // three actions refer to the drawing without owning it, so they can be used only while it is
  // open.
  FailedSave failed;
  failed.what = "the drawing " + std::filesystem::path(drawing.name()).filename().string();
  failed.reason = currentFailure().what();
  failed.file = drawing.proposedFile();
  failed.retry = [&drawing] { drawing.save(); };
  failed.saveAs = [&drawing](const std::filesystem::path& file) { drawing.saveAs(file); };
  failed.saveAsNew = [&drawing](const std::function<std::filesystem::path(int)>& nameFor) {
    return drawing.saveAsNew(nameFor);
  };
  return failed;
}

}  // namespace

Application::Application(Release release) : release_(std::move(release)) {}

Application::~Application() {
  // A Qt widget needs the application object alive to be deleted. This runs before the drawings
  // are destroyed, so the window goes before the drawing it shows.
  if (window_ && QCoreApplication::instance()) delete window_;
}

Journal& Application::journal() {
  static Journal journal;
  return journal;
}

std::function<void(std::string_view)>& Application::promptListener() {
  static std::function<void(std::string_view)> listener;
  return listener;
}

void Application::setPromptListener(std::function<void(std::string_view)> listener) {
  promptListener() = std::move(listener);
}

// An instance offers the interface of its own release only.
Application* Application::newest(const Release& release) {
  const auto& running = instances().running;
  for (auto it = running.rbegin(); it != running.rend(); ++it) {
    if ((*it)->release_.applicationInterface == release.applicationInterface) return it->get();
  }
  return nullptr;
}

Application* Application::running(const Release& release) {
  Application* found = newest(release);
  // The lookup is journaled here and not in `newest`, which tests use; finding none is kept as a
  // failed call.
  journal().record([&] {
    return Call{"Application", 0, "GetObject", {release.applicationInterface}, 0, !found};
  });
  return found;
}

void Application::setDrawingTemplate(DrawingTemplate drawingTemplate) {
  instances().drawingTemplate = std::move(drawingTemplate);
}

const DrawingTemplate& Application::drawingTemplate() {
  return instances().drawingTemplate;
}

Application& Application::start(const Release& release) {
  journal().record([&] {
    return Call{"Application", 0, "CreateObject", {release.applicationClass}};
  });
  return install(release, Document::fromTemplate(drawingTemplate()));
}

Application& Application::install(const Release& release, std::unique_ptr<Document> drawing) {
  auto& running = instances().running;
  // The constructor is private, which rules out `std::make_unique`.
  running.push_back(std::unique_ptr<Application>(new Application(release)));
  Application& application = *running.back();
  if (drawing) application.open(std::move(drawing));
  return application;
}

Application& Application::startedByTheUser(const Release& release) {
  Application& application = install(release, Document::fromTemplate(drawingTemplate()));
  application.showWindow();
  return application;
}

void Application::reset() {
  // Destroys every instance with its drawings, so no reference to either may be used afterwards.
  // The journal lies outside this record and is cleared on its own.
  instances() = {};
  journal().clear();
}

void Application::saveChangedDrawings(const FailedSaveHandler& failed) {
  const std::filesystem::path folder = newDrawingFolder();
  removeStaleTemporaries(folder.empty() ? "." : folder, newDrawingName, ".partial");
  std::string failures;
  for (const auto& instance : instances().running) {
    for (const auto& document : instance->documents_) {
      if (!document->changed()) continue;
      // Any failure is caught here, so one drawing that cannot be saved does not keep the others
      // from being tried.
      try {
        document->save();
      } catch (...) {
        if (failed) {
          // The handler runs inside the loops over instances and drawings, so it must not open or
          // end any. If it throws, the remaining drawings are not saved.
          failed(failedSave(*document));
        } else {
          failures += (failures.empty() ? "" : "\n") + std::string(currentFailure().what());
        }
      }
    }
  }
  if (!failures.empty()) throw Failure(failures);
}

void Application::setNewDrawingFolder(std::filesystem::path folder) {
  instances().newDrawingFolder = std::move(folder);
}

std::filesystem::path Application::newDrawingFolder() {
  return instances().newDrawingFolder;
}

std::vector<const Document*> Application::drawings() {
  std::vector<const Document*> all;
  for (const auto& instance : instances().running)
    for (const auto& document : instance->documents_) all.push_back(document.get());
  return all;
}

Document* Application::activeDrawing(const Release& release) {
  // Only the newest matching instance counts: when it has no drawing, older ones are not searched.
  const Application* instance = newest(release);
  if (!instance || instance->documents_.empty()) return nullptr;
  return instance->documents_.back().get();
}

void Application::setVisible(bool visible) {
  journal().record([&] { return Call{"Application", 0, "Visible", {visible}}; });
  if (visible) {
    showWindow();
  } else {
    visible_ = false;
    if (window_) window_->hide();
  }
}

void Application::showWindow() {
  visible_ = true;
  // Without a Qt widget application no window is made, yet the instance already counts as visible.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (!window_) {
    // A new drawing as the user starts one: the drawings before it stay open, to be saved
    // at the end.
    window_ = new Window(
        "CAD " + release_.name, [this](bool shown) { visible_ = shown; },
        [this] { open(Document::fromTemplate(drawingTemplate())); });
    // `open` tells only a window that exists, so a drawing opened earlier is handed over here.
    window_->setDrawing(documents_.empty() ? nullptr : documents_.back().get());
  }
  window_->show();
  window_->raise();
}

Document& Application::activeDocument() {
  const bool none = documents_.empty();
  // Recorded before the throw, so the failed call is in the journal too.
  journal().record([&] { return Call{"Application", 0, "ActiveDocument", {}, 0, none}; });
  if (none) throw Failure("The CAD application has no drawing open");
  return *documents_.back();
}

Document& Application::open(std::unique_ptr<Document> drawing) {
  drawing->untitledName_ = "Drawing" + std::to_string(++instances().drawingsMade);
  documents_.push_back(std::move(drawing));
  if (window_) window_->setDrawing(documents_.back().get());
  return *documents_.back();
}

void startUp(const Release& release) {
  const char* mode = std::getenv("ZENDAVO_CAD");
  if (!mode || !*mode) return;
  if (std::string_view(mode) != "running")
    throw Failure("ZENDAVO_CAD takes \"running\" or nothing, not \"" + std::string(mode) + "\"");
  // The drawing is made at once, so the template has to be set before `startUp`.
  Application::startedByTheUser(release);
}

}  // namespace platform::cad
