#pragma once

#include <span>
#include <string_view>

#include "workbook/plancolumn.h"

// The roads of the main window's commands. Each runs to its end; a failure ends it.
namespace app::roads {

// The column command: the column passes and the three column drawings, with Form9.
void columnCommand();
// The cross-section drawing alone, then the completion notice when it drew into a drawing.
void sectionCommand();
// The column command inside the analysis of columns and beams (not reachable by the user).
void allInOneCommand();

// One pass of an analysis command and the status text written after it (none when empty).
struct AnalysisPass {
  void (*run)();
  std::string_view status;
};

// Shows Form9, runs the passes, hides Form9 and says "Complete".
void analysisCommand(std::span<const AnalysisPass> passes);

inline constexpr AnalysisPass allAnalysis[] = {
    {workbook::groupColumns, "firest analyse is complete"},
    {workbook::lastColumnEntry, "2th analyse is complete"},
    {workbook::beamFilter, "3th analyse is complete"},
    {workbook::beamTranspose, {}},
    {workbook::beamMatch, "4th analyse is complete"},
};
inline constexpr AnalysisPass columnAnalysis[] = {{workbook::groupColumns, {}}};
inline constexpr AnalysisPass columnNextAnalysis[] = {{workbook::lastColumnEntry, {}}};
inline constexpr AnalysisPass beamAnalysis[] = {{workbook::beamFilter, {}}};
inline constexpr AnalysisPass beamNextAnalysis[] = {{workbook::beamTranspose, {}},
                                                    {workbook::beamMatch, {}}};

}  // namespace app::roads
