// The main dialog of Sarvel: edits `settings` (the parameters step's copy) over `filter`'s
// host window and answers whether the user confirmed them with OK.
#pragma once

#include "SarvelSettings.h"

class CPSFilter;

bool ShowSarvelDialog(const CPSFilter& filter, SarvelSettings& settings);
