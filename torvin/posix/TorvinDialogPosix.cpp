// Without windows the main dialog is taken as opened and confirmed at once, so that a run
// that asks for it stores what pressing OK straight away would store on Windows.
#include "torvin/TorvinDialog.h"

#include "framework/PluginEntry.h"
#include "torvin/Torvin.h"
#include "torvin/TorvinDialogRules.h"

bool ShowTorvinDialog()
{
    auto* filter = dynamic_cast<CTorvin*>(CurrentFilter());
    if (filter != nullptr)
        ConfirmAsOpened(filter->params, filter->palettePaths, filter->paletteNames);
    return true;
}
