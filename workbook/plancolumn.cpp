/*
 * Defines functions with empty bodies in plancolumn, separate from workbook's namesakes.
 */
#include "workbook/plancolumn.h"

namespace plancolumn {

void groupColumns() {}
void lastColumnEntry() {}
void beamFilter() {}
void beamTranspose() {}
void beamMatch() {}
void refPlanList() {}

}  // namespace plancolumn
