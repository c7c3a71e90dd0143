#pragma once

#include <functional>
#include <string>
#include <string_view>

// Every message box of the program goes through `messageBox`: the program shows a real
// box, tests and the test driver put a sink in its place.
namespace platform::ui {

enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

struct Message {
  std::string text;
  std::string title;
  Buttons buttons = Buttons::Ok;
};

using MessageSink = std::function<Answer(const Message&)>;

// An empty title gives the default title. A Yes/No box shows the question icon.
Answer messageBox(std::string_view text, Buttons buttons = Buttons::Ok,
                  std::string_view title = {});

// Replaces the real box; an empty sink puts it back.
void setMessageSink(MessageSink sink);

// The title of a box that is given none: the program's name.
void setDefaultTitle(std::string_view title);

}  // namespace platform::ui
