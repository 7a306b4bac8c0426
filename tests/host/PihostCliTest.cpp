// The pihost command on bad input: one clear message, exit status 1, no output file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

const std::string kDist = KORVANE_DIST_DIR;
// Each test case has files of its own: CTest runs the cases in parallel.
std::string Work()
{
    return std::string(::testing::TempDir()) + "pihost-cli-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-";
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Outcome Pihost(const std::string& args)
{
    const std::string out = Work() + "stdout.txt", err = Work() + "stderr.txt";
    const std::string command = kDist + "/pihost " + args + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A PNG header claiming the given size; the image reader looks no further to learn it.
std::string PngHeader(uint32_t width, uint32_t height)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            png += char((v >> shift) & 0xFF);
    png += std::string("\x08\x02\0\0\0", 5);
    png += std::string("\0\0\0\0", 4); // CRC is not checked by the header probe
    return png;
}

TEST(PihostCli, BadInputGetsOneMessageStatusOneAndNoOutput)
{
    const std::string module = kDist + "/Torvin.so";
    const std::string output = Work() + "out.png";
    WriteBytes(Work() + "garbage.png", "this is not an image");
    WriteBytes(Work() + "huge.png", PngHeader(40000, 10));
    WriteBytes(Work() + "tall.png", PngHeader(10, 32768));

    struct Case {
        const char* name;
        std::string args;
        const char* messagePart;
    };
    const Case cases[] = {
        {"missing input", "run " + module + " " + Work() + "missing.png " + output, "cannot open"},
        {"unreadable image", "run " + module + " " + Work() + "garbage.png " + output, "not a readable image"},
        {"too wide", "run " + module + " " + Work() + "huge.png " + output, "32767"},
        {"too tall", "run " + module + " " + Work() + "tall.png " + output, "32767"},
        {"unknown option", "run " + module + " " + Work() + "huge.png " + output + " --frobnicate", "unknown option"},
        {"missing module", "run " + Work() + "nope.so " + Work() + "garbage.png " + output, "cannot"},
        {"unknown command", "paint " + module, "unknown command"},
        {"no arguments", "", "no command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(output.c_str());
        const Outcome o = Pihost(c.args);
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("pihost: "), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(c.messagePart), std::string::npos) << o.err;
        EXPECT_EQ(o.out.find("result:"), std::string::npos) << "no step may run: " << o.out;
        EXPECT_FALSE(std::ifstream(output).good()) << "no output may be written";
    }
}

} // namespace
