// The main dialog's stand-in: it confirms the settings as they stand, without a window.
#include "TorvinDialog.h"

bool ShowTorvinDialog() { return true; }
