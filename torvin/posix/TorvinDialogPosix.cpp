// Without windows the main dialog is taken as opened and confirmed at once, so that a run
// that asks for it stores what pressing OK straight away would store on Windows.
#include "torvin/TorvinDialog.h"

#include "torvin/TorvinDialogRules.h"

bool ShowTorvinDialog(TorvinDialogData& data)
{
    ConfirmAsOpened(data.settings, data.palettePaths, data.paletteNames);
    return true;
}
