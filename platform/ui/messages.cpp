#include "platform/ui/messages.h"

#include <QMessageBox>

namespace platform::ui {

namespace {

MessageSink& sink() {
  static MessageSink instance;
  return instance;
}

std::string& defaultTitle() {
  static std::string instance;
  return instance;
}

Answer showBox(const Message& message) {
  const bool question = message.buttons == Buttons::YesNo;
  QMessageBox box(question ? QMessageBox::Question : QMessageBox::NoIcon,
                  QString::fromStdString(message.title), QString::fromStdString(message.text),
                  question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
  const int pressed = box.exec();
  if (!question) return Answer::Ok;
  return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

}  // namespace

Answer messageBox(std::string_view text, Buttons buttons, std::string_view title) {
  const Message message{std::string(text), std::string(title.empty() ? defaultTitle() : title),
                        buttons};
  return sink() ? sink()(message) : showBox(message);
}

void setMessageSink(MessageSink sink_) {
  sink() = std::move(sink_);
}

void setDefaultTitle(std::string_view title) {
  defaultTitle() = title;
}

}  // namespace platform::ui
