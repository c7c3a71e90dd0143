#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Every message box of the program goes through `messageBox`: the program shows a real
// box, tests and the test driver put a sink in its place.
namespace platform::ui {

// SaveRetryEnd: after a failed save, "Save elsewhere...", "Try again" and "End without
// saving"; a real box is answered by one of them only.
enum class Buttons { Ok, YesNo, SaveRetryEnd };
// NoAnswer: a sink that cannot answer (no one is there to).
enum class Answer { Ok, Yes, No, SaveElsewhere, TryAgain, EndWithoutSaving, NoAnswer };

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

// From now on no one is there to answer: a box or file dialog that waits is closed
// unanswered, every box after it is answered NoAnswer without being shown (a sink still
// hears of it) and every file dialog is cancelled.
void noOneAnswersFromNowOn();
bool someoneAnswers();

// Asks for a file to save into, offering `offered`; empty when the user cancels.
std::filesystem::path chooseFileToSave(std::string_view title,
                                       const std::filesystem::path& offered);
using FileChooser =
    std::function<std::filesystem::path(std::string_view, const std::filesystem::path&)>;
// Replaces the real file dialog; an empty chooser puts it back.
void setFileChooser(FileChooser chooser);

// The title of a box that is given none: the program's name.
void setDefaultTitle(std::string_view title);

}  // namespace platform::ui
