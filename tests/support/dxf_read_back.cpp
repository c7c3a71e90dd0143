/*
 * Runs an ezdxf script over drawings, takes its printed lines as facts, and picks counts, texts
 * and audit results out of them. dxfReport builds the command and outputOf runs it; the other
 * readers work on the returned lines by prefix. drawSampleBuilding joins the whole path: drive the
 * program, find the saved drawing, read it back, check its audit.
 */
#include "tests/support/dxf_read_back.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

// The shell joins stderr to stdout, so a traceback lands among the lines that a failed expectation
// prints. `ok` is set only once the pipe has closed; the caller starts it as false.
std::vector<std::string> outputOf(const std::string& command, bool& ok) {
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

DxfFacts dxfReport(std::initializer_list<fs::path> files) {
  std::string command = "/usr/bin/python3 " ZENDAVO_SOURCE_DIR "/tests/support/dxf_read_back.py";
  for (const auto& file : files) command += " '" + file.string() + "'";
  bool ok = false;
  auto lines = outputOf(command, ok);
  EXPECT_TRUE(ok) << ::testing::PrintToString(lines);
  return lines;
}

std::vector<std::string> linesStarting(const std::vector<std::string>& lines,
                                       const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    if (line.starts_with(prefix)) out.push_back(line);
  }
  return out;
}

// A "file " line switches the copying on or off, and is not copied itself.
DxfFacts factsOf(const DxfFacts& facts, const fs::path& file) {
  DxfFacts out;
  bool inside = false;
  for (const auto& line : facts) {
    if (line.starts_with("file ")) {
      inside = line == "file " + file.filename().string();
    } else if (inside) {
      out.push_back(line);
    }
  }
  return out;
}

int auditErrors(const DxfFacts& facts) {
  const std::vector<std::string> audit = linesStarting(facts, "audit ");
  // For "audit 0 0" the number is read from "0 0" and ends at the space, giving 0.
  return audit.empty() ? -1 : std::stoi(audit.front().substr(6));
}

int entityCount(const DxfFacts& facts, const std::string& type, const std::string& layer) {
  // The space after the layer keeps layer 71 from matching "count TEXT 715 2".
  const std::vector<std::string> count = linesStarting(facts, "count " + type + " " + layer + " ");
  return count.empty() ? 0 : std::stoi(count.front().substr(count.front().rfind(' ') + 1));
}

int entityTotal(const DxfFacts& facts) {
  int total = 0;
  for (const std::string& count : linesStarting(facts, "count "))
    total += std::stoi(count.substr(count.rfind(' ') + 1));
  return total;
}

std::vector<std::string> nonFiniteNumbers(const fs::path& file) {
  std::vector<std::string> found;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    char* end = nullptr;
    const double value = std::strtod(line.c_str(), &end);
    // A number must fill the whole line, so a text that merely begins like "inf" or "nan" does not
    // count.
    if (!line.empty() && *end == '\0' && !std::isfinite(value)) found.push_back(line);
  }
  return found;
}

std::vector<std::string> textsOn(const DxfFacts& facts, const std::string& layer) {
  // "text <layer> <style> <height> <rotation> <halign> <valign> <text>"
  constexpr int kFieldsBeforeText = 7;
  std::vector<std::string> texts;
  for (const std::string& line : linesStarting(facts, "text " + layer + " ")) {
    size_t start = 0;
    // Steps past seven spaces, one a field; spaces inside the text itself stay.
    for (int field = 0; field < kFieldsBeforeText; ++field) start = line.find(' ', start) + 1;
    texts.push_back(line.substr(start));
  }
  return texts;
}

DrawnSample drawSampleBuilding(const std::string& menu) {
  DriveFolder folder;
  DrawnSample drawn{folder.driveOn(kSampleBuilding, {"--save-drawing", "drawing.dxf", menu}), {}};
  EXPECT_EQ(drawn.run.status, 0) << drawn.run.errors;
  EXPECT_EQ(linesWith(drawn.run.log, "\"failure\""), std::vector<std::string>{});
  const fs::path drawing = folder.path() / "drawing.dxf";
  // The facts are read while `folder` lives, since its files go with it on return.
  if (!fs::exists(drawing)) return drawn;
  drawn.facts = dxfReport({drawing});
  EXPECT_EQ(auditErrors(drawn.facts), 0) << ::testing::PrintToString(drawn.facts);
  return drawn;
}
