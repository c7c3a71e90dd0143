#pragma once

// The Click handlers of the section designer and of the button that opens it.
namespace wallsections::commands {

// "Section Designer": page 1 of the wall section table in the designer.
void openDesigner();
// "OK": writes the page back and hides the designer.
void accept();
// "Close": hides the designer without writing.
void close();
// "Next >>" and "<<back": write the page back and step to the next or the previous page.
void nextPage();
void previousPage();

}  // namespace wallsections::commands
