#pragma once

// Runs dxf_report.py, the ezdxf reader of these tests, and picks its facts.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/cad/cad.h"
#include "tests/cad/cad_fixture.h"

// The lines that a run of `command` prints, and whether it ended well.
inline std::vector<std::string> outputOf(const std::string& command, bool& ok) {
  std::vector<std::string> lines;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return lines;
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  ok = pclose(pipe) == 0;
  return lines;
}

inline std::filesystem::path written(const platform::cad::Document& drawing,
                                     const std::string& name) {
  const std::filesystem::path file = scratchPath(name + ".dxf");
  drawing.writeDxf(file);
  return file;
}

// What ezdxf finds in the files (see dxf_report.py), file by file, each led by "file <name>".
inline std::vector<std::string> dxfReport(std::initializer_list<std::filesystem::path> files) {
  std::string command = "/usr/bin/python3 " ZENDAVO_SOURCE_DIR "/tests/cad/dxf_report.py";
  for (const auto& file : files) command += " '" + file.string() + "'";
  bool ok = false;
  auto lines = outputOf(command, ok);
  EXPECT_TRUE(ok) << ::testing::PrintToString(lines);
  return lines;
}

inline std::vector<std::string> linesStarting(const std::vector<std::string>& lines,
                                              const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  }
  return out;
}

// The facts of one file of a report.
inline std::vector<std::string> factsOf(const std::vector<std::string>& lines,
                                        const std::filesystem::path& file) {
  std::vector<std::string> out;
  bool inside = false;
  for (const auto& line : lines) {
    if (line.rfind("file ", 0) == 0) {
      inside = line == "file " + file.filename().string();
    } else if (inside) {
      out.push_back(line);
    }
  }
  return out;
}
