#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/cad/cad.h"

// A file or folder of this test process in the temporary folder.
inline std::filesystem::path scratchPath(const std::string& name) {
  return std::filesystem::path(::testing::TempDir()) /
         ("zendavo-cad-" + std::to_string(getpid()) + "-" + name);
}

// A running CAD application with one drawing open and an empty journal that keeps calls.
class CadTest : public ::testing::Test {
 protected:
  void SetUp() override { open(platform::cad::Document::fromTemplate()); }
  void TearDown() override {
    platform::cad::Application::reset();
    journal().setKeeping(false);
  }

  void open(std::unique_ptr<platform::cad::Document> drawing) {
    platform::cad::Application::reset();
    application_ = &platform::cad::Application::install(kRelease, std::move(drawing));
    document_ = &application_->activeDocument();
    journal().clear();
    journal().setKeeping(true);
  }

  platform::cad::Document& document() { return *document_; }
  platform::cad::ModelSpace& space() { return document_->modelSpace(); }
  static platform::cad::Journal& journal() { return platform::cad::Application::journal(); }

  platform::cad::Polyline& polyline(std::vector<double> xy) {
    return space().addLightWeightPolyline(xy);
  }

  static inline const platform::cad::Release kRelease{"acad2019-64", "{class-2019}",
                                                      "{interface-2019}"};

 private:
  platform::cad::Application* application_ = nullptr;
  platform::cad::Document* document_ = nullptr;
};
