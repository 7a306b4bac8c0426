// What every dialog test shares: a work folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TestSupport.h"

namespace dialogs {

// A fresh folder named after the running test (the slashes of parameterised names become
// dashes).
inline std::string CurrentTestFolder()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return WorkFolder(name);
}

} // namespace dialogs
