#pragma once

// The workbook passes that reshape the column and beam tables. Each attaches by itself.
namespace workbook {

void groupColumns();
void lastColumnEntry();
void beamFilter();
void beamTranspose();
void beamMatch();
void refPlanList();

}  // namespace workbook
