/*
 * Puts questions to the user through a message box or file dialog, or through a replacement
 * function when one is set. The replacements, the default title and the flag that no one answers
 * are shared by the whole program. The flag is tested again after a box or sink returns, because
 * it can be set while they wait; the result is then NoAnswer, whatever was pressed.
 */
#include "platform/ui/messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace platform::ui {

namespace {

// This and the three below are made at first use, so they can be set before main() as well.
MessageSink& sink() {
  static MessageSink instance;
  return instance;
}

std::string& defaultTitle() {
  static std::string instance;
  return instance;
}

FileChooser& chooser() {
  static FileChooser instance;
  return instance;
}

bool& noOneAnswers() {
  static bool instance = false;
  return instance;
}

// No button has the role of a refusal, so that neither Escape nor the close box answer it.
Answer showSaveRetryEndBox(const Message& message) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(message.title),
                  QString::fromStdString(message.text), QMessageBox::NoButton);
  const QAbstractButton* elsewhere = box.addButton("Save elsewhere...", QMessageBox::AcceptRole);
  const QAbstractButton* again = box.addButton("Try again", QMessageBox::ActionRole);
  box.addButton("End without saving", QMessageBox::DestructiveRole);
  // A box closed with no button clicked is shown again, unless it was closed because no one
  // answers any more.
  do box.exec();
  while (!box.clickedButton() && someoneAnswers());
  if (!box.clickedButton()) return Answer::NoAnswer;
  if (box.clickedButton() == elsewhere) return Answer::SaveElsewhere;
  if (box.clickedButton() == again) return Answer::TryAgain;
  return Answer::EndWithoutSaving;
}

Answer showBox(const Message& message) {
  if (message.buttons == Buttons::SaveRetryEnd) return showSaveRetryEndBox(message);
  const bool question = message.buttons == Buttons::YesNo;
  QMessageBox box(question ? QMessageBox::Question : QMessageBox::NoIcon,
                  QString::fromStdString(message.title), QString::fromStdString(message.text),
                  question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
  const int pressed = box.exec();
  // A box closed by noOneAnswersFromNowOn() must not pass for No or Ok.
  if (!someoneAnswers()) return Answer::NoAnswer;
  if (!question) return Answer::Ok;
  return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

}  // namespace

// The sink is called even when no one answers, so it hears of the message, but its answer is then
// dropped.
Answer messageBox(std::string_view text, Buttons buttons, std::string_view title) {
  const Message message{std::string(text), std::string(title.empty() ? defaultTitle() : title),
                        buttons};
  if (sink()) {
    const Answer answer = sink()(message);
    return someoneAnswers() ? answer : Answer::NoAnswer;
  }
  return someoneAnswers() ? showBox(message) : Answer::NoAnswer;
}

void setMessageSink(MessageSink sink_) {
  sink() = std::move(sink_);
}

void noOneAnswersFromNowOn() {
  // Set before the boxes are closed: the loop in showSaveRetryEndBox() would otherwise open its
  // box again.
  noOneAnswers() = true;
  // The innermost first: each box or dialog closed hands the modal place to the one below.
  while (auto* waiting = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
    waiting->reject();
    // A dialog that stays open remains the active modal widget, and the loop would never end.
    if (waiting->isVisible()) break;
  }
}

bool someoneAnswers() {
  return !noOneAnswers();
}

// Unlike a message sink, the chooser is not called once no one answers. A cancelled dialog gives
// an empty string and so an empty path.
std::filesystem::path chooseFileToSave(std::string_view title,
                                       const std::filesystem::path& offered) {
  if (!someoneAnswers()) return {};
  if (chooser()) return chooser()(title, offered);
  return QFileDialog::getSaveFileName(nullptr, QString::fromUtf8(title.data(), title.size()),
                                      QString::fromStdString(offered.string()))
      .toStdString();
}

void setFileChooser(FileChooser chooser_) {
  chooser() = std::move(chooser_);
}

void setDefaultTitle(std::string_view title) {
  defaultTitle() = title;
}

}  // namespace platform::ui
