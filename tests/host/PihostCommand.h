// Runs the pihost command of the build under test and collects what it printed, for the
// tests of the command line. Each test case has files of its own (CTest runs cases in
// parallel): Work() gives a prefix for them.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace pihosttest {

const std::string kDist = KORVANE_DIST_DIR;

inline std::string Work()
{
    return std::string(::testing::TempDir()) + "pihost-" +
           ::testing::UnitTest::GetInstance()->current_test_suite()->name() + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-";
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool Exists(const std::string& path) { return std::ifstream(path).good(); }

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// `prefix` goes before the command in the shell (limits, traps).
inline Outcome Pihost(const std::string& args, const std::string& prefix = "")
{
    const std::string out = Work() + "stdout.txt", err = Work() + "stderr.txt";
    const std::string command = prefix + kDist + "/pihost " + args + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
}

} // namespace pihosttest
