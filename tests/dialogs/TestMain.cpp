// The dialog tests need a display: Wine draws their windows on the X display it was
// started with, and without one every dialog fails to open.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests) && GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0) {
        std::fprintf(stderr, "dialog tests: no X display; run them under xvfb-run -a (./run test does)\n");
        return 1;
    }
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    return RUN_ALL_TESTS();
}
