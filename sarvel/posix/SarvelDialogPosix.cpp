// Without windows the main dialog confirms the settings as they stand, unseen, so that the
// parameters step runs as it does after an OK.
#include "sarvel/SarvelDialog.h"

bool ShowSarvelDialog(const CPSFilter&, SarvelSettings&) { return true; }
