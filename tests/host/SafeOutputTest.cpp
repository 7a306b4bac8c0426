// The safe output and interruptible work on their own: a target changes only by a
// completed commit, nothing is left beside it otherwise, and an interruption ends slow work
// within a moment.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "PihostCommand.h"
#include "host/ImageFile.h"
#include "host/Interruptible.h"
#include "host/SafeOutput.h"

namespace {

using namespace pihosttest;
using pihost::IoStatus;
using pihost::SafeOutput;

// Deletes and recreates an empty folder under Work() through the shell, so each test starts with
// no entries in it. The returned path ends in a slash, so names can be appended directly.
std::string Folder()
{
    const std::string folder = Work() + "folder/";
    std::system(("rm -rf " + folder + " && mkdir -p " + folder).c_str());
    return folder;
}

// Counts entries, hidden ones included (ls -A), by having wc write the count into a file and
// parsing it back. The list file lies beside the folder, not in it, so it never counts itself.
int EntryCount(const std::string& folder)
{
    const std::string list = Work() + "list.txt";
    std::system(("ls -A " + folder + " | wc -l >" + list).c_str());
    return std::atoi(Slurp(list).c_str());
}

// Returns only the status of SafeOutput::Write and drops the error text. The default check is an
// empty InterruptCheck.
IoStatus Write(SafeOutput& output, const std::string& text, const pihost::InterruptCheck& interrupted = {})
{
    std::string error;
    return output.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), interrupted, error);
}

TEST(SafeOutput, TheTargetChangesOnlyByACompletedCommit)
{
    const std::string folder = Folder();
    const std::string target = folder + "out.txt";
    WriteBytes(target, "old");
    std::string error;
    enum class End { Commit, Abandon, Interrupt };
    // Commit runs last because it replaces "old"; the Abandon and Interrupt passes must each still
    // find "old" in place.
    for (End end : {End::Abandon, End::Interrupt, End::Commit}) {
        SCOPED_TRACE(int(end));
        {
            SafeOutput output(target);
            ASSERT_EQ(Write(output, "new "), IoStatus::Done);
            EXPECT_EQ(EntryCount(folder), 2) << "the temporary file sits beside the target";
            if (end == End::Interrupt) {
                // Large enough for a second block: the check comes between blocks.
                const std::string large(3 << 20, 'x');
                int asked = 0;
                // The first check makes asked 1 and passes; the second makes it 2 and interrupts.
                // With 3 << 20 = 3145728 bytes, at least one block is written before the write
                // stops.
                EXPECT_EQ(Write(output, large, [&] { return ++asked == 2; }), IoStatus::Interrupted);
            }
            // Finish succeeds even after an interrupted write and still leaves the target
            // untouched. Only Commit replaces it.
            ASSERT_TRUE(output.Finish(error)) << error;
            EXPECT_EQ(Slurp(target), "old");
            if (end == End::Commit) {
                ASSERT_TRUE(output.Commit(error)) << error;
            }
        }
        // Leaving the scope without Commit drops the temporary file and keeps "old". Either way,
        // only the target remains.
        EXPECT_EQ(Slurp(target), end == End::Commit ? "new " : "old");
        EXPECT_EQ(EntryCount(folder), 1);
    }
}

TEST(SafeOutput, AnEmptyOutputIsStillAFile)
{
    const std::string target = Folder() + "empty.txt";
    SafeOutput output(target);
    std::string error;
    ASSERT_TRUE(output.Finish(error) && output.Commit(error)) << error;
    // Committing an output with no Write calls still creates the target, with zero bytes.
    EXPECT_TRUE(Exists(target));
    EXPECT_EQ(Slurp(target), "");
}

TEST(SafeOutput, FailuresGiveTheSystemsReason)
{
    const std::string folder = Folder();
    std::string error;
    EXPECT_FALSE(pihost::CanCreateBeside(folder + "no/such/out.png", error));
    // For a missing parent, the error holds the system's message; for a folder target, the
    // function's own text.
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(pihost::CanCreateBeside(folder, error));
    EXPECT_EQ(error, "it is a folder");
    EXPECT_TRUE(pihost::CanCreateBeside(folder + "out.png", error)) << error;
    EXPECT_EQ(EntryCount(folder), 0) << "the probe leaves nothing";

    // A device cannot be replaced by renaming; it is written directly, and checked.
    SafeOutput full("/dev/full");
    // Writing to /dev/full fails, so Write returns Failed with the system's no-space message.
    EXPECT_EQ(full.Write(reinterpret_cast<const uint8_t*>("x"), 1, {}, error), IoStatus::Failed);
    EXPECT_EQ(error, "No space left on device");
}

TEST(Interruptible, AnInterruptionEndsTheWaitWhileTheWorkRunsOn)
{
    // The work owns what it touches: a shared flag and promise.
    auto release = std::make_shared<std::promise<void>>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::shared_future<void> released = release->get_future().share();
    int asked = 0;
    const auto start = std::chrono::steady_clock::now();
    // The check returns true on its third call, while the work blocks until release is set after
    // the call returns. So RunInterruptibly must come back without waiting for the work.
    const IoStatus status = pihost::RunInterruptibly(
        [released, finished] {
            released.wait();
            *finished = true;
        },
        [&] { return ++asked == 3; });
    EXPECT_EQ(status, IoStatus::Interrupted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(*finished);
    release->set_value();
    // Polls for at most 500 × 10 ms = 5 s for the abandoned work to finish after being released.
    for (int i = 0; i < 500 && !*finished; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(*finished) << "the detached work ends on its own";

    // Work that ends first is waited for, and its failure comes back to the caller.
    EXPECT_EQ(pihost::RunInterruptibly([] {}, [] { return false; }), IoStatus::Done);
    // An exception thrown inside the work is rethrown to the caller of RunInterruptibly.
    EXPECT_THROW(pihost::RunInterruptibly([] { throw std::runtime_error("codec"); }, [] { return false; }),
                 std::runtime_error);
}

TEST(ImageFile, ReadingAndWritingStopWhenInterrupted)
{
    const std::string folder = Folder();
    pihost::Document page;
    page.width = page.height = 64;
    // A 64 × 64 RGB page is 12288 bytes, all set to 200.
    page.pixels.assign(64 * 64 * 3, 200);
    std::string error;
    ASSERT_TRUE(pihost::WriteDocument(folder + "page.png", page, error)) << error;

    pihost::Document read;
    // A check that is always true stops both the read and the write at their first check.
    EXPECT_EQ(pihost::ReadDocument(folder + "page.png", pihost::DocumentMode::RGB, [] { return true; }, read, error),
              IoStatus::Interrupted);
    {
        SafeOutput output(folder + "out.png");
        EXPECT_EQ(pihost::WriteDocument(output, std::make_shared<pihost::Document>(page), [] { return true; }, error),
                  IoStatus::Interrupted);
    }
    // Only page.png remains: the interrupted output left nothing beside it once its scope ended.
    EXPECT_EQ(EntryCount(folder), 1);
    ASSERT_EQ(pihost::ReadDocument(folder + "page.png", pihost::DocumentMode::RGB, [] { return false; }, read, error),
              IoStatus::Done)
        << error;
    EXPECT_EQ(read.pixels, page.pixels);
}

} // namespace
