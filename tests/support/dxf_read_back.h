#pragma once

// Reads written drawings back with ezdxf, the independent reader of the tests
// (dxf_read_back.py), as facts of one line each: "audit 0 0", "count TEXT 715 2", ...

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/drive_runner.h"

using DxfFacts = std::vector<std::string>;

// The lines that a run of `command` prints, and whether it ended well.
std::vector<std::string> outputOf(const std::string& command, bool& ok);

// What ezdxf finds in the files, file by file, each led by "file <name>"; a reader that does
// not end well fails the test.
DxfFacts dxfReport(std::initializer_list<std::filesystem::path> files);

std::vector<std::string> linesStarting(const std::vector<std::string>& lines,
                                       const std::string& prefix);
// The facts of one file of a report.
DxfFacts factsOf(const DxfFacts& facts, const std::filesystem::path& file);
// The errors that the audit of a one-file report found; -1 when there was no audit.
int auditErrors(const DxfFacts& facts);
// How many entities of model space are of `type` on `layer`, in a one-file report.
int entityCount(const DxfFacts& facts, const std::string& type, const std::string& layer);
// How many entities model space holds, of every type and layer, in a one-file report.
int entityTotal(const DxfFacts& facts);
// The lines of a written DXF file that read whole as numbers that are not finite.
std::vector<std::string> nonFiniteNumbers(const std::filesystem::path& file);
// The texts on `layer`, in drawing order, in a one-file report.
std::vector<std::string> textsOn(const DxfFacts& facts, const std::string& layer);

// The sample building drawn by `menu` ("menu:File/column") through zendavo-drive, and its
// saved drawing read back. The run must end well, log no failure, and leave a drawing whose
// audit finds no error; the facts are empty when no drawing could be read.
struct DrawnSample {
  DriveRun run;
  DxfFacts facts;
};
DrawnSample drawSampleBuilding(const std::string& menu);
