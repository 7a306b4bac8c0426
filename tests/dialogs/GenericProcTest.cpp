// GenericProc, the dialog procedure Torvin exports for the host, driving template 2101 with
// no dialog object: only a click on OK or Cancel ends the dialog, with that button's id.
#include <gtest/gtest.h>

#include "HostSteps.h"
#include "StepThread.h"
#include "TestSupport.h"
#include "framework/AboutBoxResources.h"
#include "host/HostWindow.h"

namespace dialogs {
namespace {

TEST(GenericProc, OnlyAClickOnOkOrCancelEndsTheDialog)
{
    struct Case {
        const char* name;
        WORD id;
        WORD notification;
        INT_PTR endsWith; // 0: the dialog stays open
    };
    const Case cases[] = {
        {"OK clicked", IDOK, BN_CLICKED, IDOK},
        {"Cancel clicked", IDCANCEL, BN_CLICKED, IDCANCEL},
        {"another notification of OK", IDOK, 1, 0},
        {"another notification of Cancel", IDCANCEL, 1, 0},
        {"another button clicked", kAboutWebButtonId, BN_CLICKED, 0},
    };
    const LoadedFilter torvin(DistModule("Torvin.8bf"));
    const auto genericProc = reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(torvin.Export("GenericProc")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        INT_PTR result = 0;
        StepThread step([&] {
            const pihost::HostWindow host;
            result = DialogBoxParamW(torvin.Handle(), MAKEINTRESOURCEW(kAboutDialogId),
                                     reinterpret_cast<HWND>(host.Handle()), genericProc, 0);
        });
        const Dialog dialog = step.WaitForDialog();
        dialog.Command(c.id, c.notification);
        if (c.endsWith == 0) {
            dialog.WaitUntilIdle();
            EXPECT_TRUE(dialog.IsOpen());
            dialog.Command(IDCANCEL, BN_CLICKED);
        }
        step.Join();
        EXPECT_EQ(result, c.endsWith != 0 ? c.endsWith : IDCANCEL);
    }
}

// The close box must end the dialog through Cancel: a dialog destroyed without ending
// would leave the host's window disabled.
TEST(GenericProc, TheCloseBoxEndsTheDialogAsCancelAndFreesTheHostWindow)
{
    const LoadedFilter torvin(DistModule("Torvin.8bf"));
    const auto genericProc = reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(torvin.Export("GenericProc")));
    INT_PTR result = 0;
    bool isHostEnabled = false;
    StepThread step([&] {
        const pihost::HostWindow host;
        const HWND owner = reinterpret_cast<HWND>(host.Handle());
        result = DialogBoxParamW(torvin.Handle(), MAKEINTRESOURCEW(kAboutDialogId), owner,
                                 genericProc, 0);
        isHostEnabled = IsWindowEnabled(owner) != FALSE;
    });
    const Dialog dialog = step.WaitForDialog();
    PostMessageW(dialog.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    step.Join();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(isHostEnabled);
}

} // namespace
} // namespace dialogs
