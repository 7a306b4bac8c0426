// The pihost command on bad input: one clear message naming the file once and giving the
// reason, the documented exit status, no output file; and its usage text on request.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PihostCommand.h"

namespace {

using namespace pihosttest;

// A PNG header claiming the given size; the image reader looks no further to learn it.
std::string PngHeader(uint32_t width, uint32_t height)
{
    // The eight-byte PNG signature.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // Chunk length 13 and type IHDR; the length argument is needed because the data begins with
    // zero bytes, where a plain C string would end.
    png += std::string("\0\0\0\x0dIHDR", 8);
    // Width, then height, each big-endian: 40000 becomes 00 00 9C 40.
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            png += char((v >> shift) & 0xFF);
    // The other five IHDR fields in PNG's order: bit depth, colour type, compression, filter and
    // interlace method.
    png += std::string("\x08\x02\0\0\0", 5);
    png += std::string("\0\0\0\0", 4); // CRC is not checked by the header probe
    return png;
}

TEST(PihostCli, BadInputGetsOneMessageTheStatusAndNoOutput)
{
    const std::string module = kDist + "/Torvin.so";
    const std::string output = Work() + "out.png";
    WriteBytes(Work() + "garbage.png", "this is not an image");
    // 40000 wide and 32768 tall each pass 32767, the largest side the messages below name.
    WriteBytes(Work() + "huge.png", PngHeader(40000, 10));
    WriteBytes(Work() + "tall.png", PngHeader(10, 32768));
    // The header promises 4 by 4 pixels, but no image data follows.
    WriteBytes(Work() + "cut.png", PngHeader(4, 4)); // a header and nothing after it
    // Bytes no loader takes for a module.
    WriteBytes(Work() + "not-a-module.so", "MZ too short");
    const std::string run = "run " + module + " ";
    const std::string garbage = Work() + "garbage.png ";

    struct Case {
        const char* name;
        std::string args;
        int status;
        const char* messagePart;
    };
    // Status 2 where the output path cannot be written, being a folder or inside a missing one; 1
    // for every other refusal.
    const Case cases[] = {
        {"missing input", run + Work() + "missing.png " + output, 1, "cannot open the file: No such file"},
        {"unreadable image", run + garbage + output, 1, "not a readable image: not an image format pihost reads"},
        {"cut short", run + Work() + "cut.png " + output, 1, "not a readable image: "},
        {"too wide", run + Work() + "huge.png " + output, 1, "32767"},
        {"too tall", run + Work() + "tall.png " + output, 1, "32767"},
        {"unknown option", run + garbage + output + " --frobnicate", 1, "unknown option"},
        {"option without its value", run + garbage + output + " --mode", 1, "--mode takes rgb|cmyk"},
        {"bad transparency", run + garbage + output + " --transparency grey", 1, "--transparency takes white|layer"},
        {"layer of a CMYK document", run + garbage + output + " --mode cmyk --transparency layer", 1,
         "RGB documents only"},
        {"missing module", "run " + Work() + "nope.so " + garbage + output, 1, "cannot load"},
        {"not a module", "run " + Work() + "not-a-module.so " + garbage + output, 1, "cannot load"},
        {"output is the input", run + garbage + Work() + "garbage.png", 1, "is the input image"},
        {"output is the module", run + garbage + module, 1, "is the module"},
        {"output is a folder", run + garbage + ::testing::TempDir(), 2, "is a folder"},
        {"output folder missing", run + garbage + Work() + "no/such/out.png", 2, "No such file or directory"},
        {"settings saved over the output", run + garbage + output + " --save-settings " + output, 1, "one file"},
        {"unknown command", "paint " + module, 1, "unknown command"},
        {"no arguments", "", 1, "no command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case so that Exists sees only what this case wrote.
        std::remove(output.c_str());
        // Kept so that the case naming garbage.png as the output can show it untouched.
        const std::string before = Slurp(Work() + "garbage.png");
        const Outcome o = Pihost(c.args);
        EXPECT_EQ(o.status, c.status);
        // rfind from position 0 matches only at the start, so the message must begin with "pihost:
        // ".
        EXPECT_EQ(o.err.rfind("pihost: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(c.messagePart), std::string::npos) << o.err;
        // Only a step that ran prints "result:".
        EXPECT_EQ(o.out.find("result:"), std::string::npos) << "no step may run: " << o.out;
        EXPECT_FALSE(Exists(output)) << "no output may be written";
        EXPECT_EQ(Slurp(Work() + "garbage.png"), before) << "the input is kept";
    }
}

TEST(PihostCli, MessagesNameTheFileOnce)
{
    // The system's loader names the file in its own reason ("X: file too short").
    const std::string module = Work() + "short.so";
    // Two bytes, too short for the loader.
    WriteBytes(module, "MZ");
    // Neither page exists; the test still expects the module's failure to be the one reported.
    const Outcome o = Pihost("run " + module + " in.png out.png");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot load " + module + ": "), std::string::npos) << o.err;
    // The first and last occurrence in the same place means the path appears exactly once.
    EXPECT_EQ(o.err.find(module), o.err.rfind(module)) << o.err;
}

TEST(PihostCli, HelpIsAskedForInEveryWayAndListsTheExitStatuses)
{
    // The top-level forms and the per-command forms.
    for (const char* args : {"--help", "-h", "help", "run --help", "run -h", "info --help"}) {
        SCOPED_TRACE(args);
        const Outcome o = Pihost(args);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out.rfind("usage:", 0), 0u) << o.out;
        // Spot checks of the usage text: the exit-status table and the options for transparency,
        // chains and batches.
        for (const char* line : {"--transparency white|layer", "exit status:", "  0    success", "  2    ",
                                 "  4    batch", "  130  cancelled",
                                 "--then MODULE", "--jobs N"})
            EXPECT_NE(o.out.find(line), std::string::npos) << line << "\n" << o.out;
        // Help goes to stdout alone.
        EXPECT_EQ(o.err, "");
    }
}

} // namespace
