// Without windows the main dialog confirms the settings as they stand, unseen, so that the
// run goes on as it does after an OK.
#include "closegaps/CloseGapsDialog.h"

bool ShowCloseGapsDialog(CloseGapsDialogData&) { return true; }
