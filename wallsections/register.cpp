/*
 * Registers the section designer's window, then binds clicks on the wall drawing's and the
 * designer's controls to their handlers.
 */
#include <utility>

#include "platform/ui/ui.h"
#include "wallsections/commands.h"
#include "wallsections/designer.h"
#include "wallsections/wallsections.h"

namespace wallsections {

namespace ui = platform::ui;

void registerWindows() {
  ui::registerWindow(designer::design());
  // A further button needs only a row here: the loop below binds each row to its control's Click
  // event.
  const std::pair<std::string_view, ui::Handler> clicks[] = {
      {"frmWallDrawing.Command1", commands::openDesigner},
      {"frmSecWall.Command1", commands::accept},
      {"frmSecWall.Command2", commands::close},
      {"frmSecWall.Command3", commands::nextPage},
      {"frmSecWall.Command4", commands::previousPage},
      {"frmSecWall.Check1", designer::applyToAll},
  };
  for (const auto& [control, handler] : clicks) ui::on(control, ui::Event::Click, handler);
}

}  // namespace wallsections
