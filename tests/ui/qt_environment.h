#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "platform/ui/messages.h"
#include "platform/ui/ui.h"

// One application for the test run; every window goes before it does.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override {
    platform::ui::clearRegistry();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    application_.reset();
  }

 private:
  std::unique_ptr<QApplication> application_;
};

inline auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Forgets every window, handler and sink after a test.
inline void resetUi() {
  platform::ui::clearRegistry();
  platform::ui::setMessageSink({});
  platform::ui::setEventSink({});
  platform::ui::setFailureHandler({});
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
