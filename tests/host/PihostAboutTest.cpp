// `pihost about` on the native modules: without windows the About box's stand-in prints
// the texts the box would show, and the step answers 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "framework/AboutBoxResources.h"

namespace {

const std::string kDist = KORVANE_DIST_DIR;

TEST(PihostAbout, PrintsTheTextsOfTheBoxAndAnswersZero)
{
    struct Case {
        const char* module;
        const char* product;
        const char* version;
    } cases[] = {
        {"Torvin.so", "Torvin", "v2.2 August 2020"},
        {"Sarvel.so", "Sarvel", "v2.1 August 2019"},
        {"CloseGaps.so", "Close Gaps", "v1.0 December 2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        FILE* pipe = popen((kDist + "/pihost about " + kDist + "/" + c.module).c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(out, std::string(c.product) + "\n" + c.version + "\n" + kMakerLegalNotice + "\n" +
                           kMakerHomeAddress + "\nresult: 0\n");
    }
}

} // namespace
