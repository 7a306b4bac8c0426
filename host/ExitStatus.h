// How a pihost command ends: one exit status for each way, documented by --help and the
// README from the table below.
#pragma once

namespace pihost {

// A bad command line and an input that cannot be used share status 1: either way the
// command as given cannot be carried out, nothing is written, and the message says which
// it was. The two names keep the callers' reasons apart; scripts have always seen 1.
enum ExitStatus : int {
    kSuccess = 0,      // the filter ran and every output was written
    kUsageError = 1,   // a bad command line
    kInputError = 1,   // a module, image or settings file that cannot be read or used
    kWriteError = 2,   // an output cannot be written; the target keeps its old contents
    kPluginError = 3,  // the filter answered an error; nothing was written
    kPageFailed = 4,   // a batch: some pages failed (each reported); the others were written
    kNoDisplay = 5,    // a dialog or the About box was asked for and no display is available
    kCancelled = 130,  // Ctrl-C, or the filter answered "cancelled"; nothing was written
};

struct ExitStatusLine {
    int status;
    const char* meaning;
};

constexpr ExitStatusLine kExitStatusLines[] = {
    {kSuccess, "success: the filter ran and every output was written (batch: every page)"},
    {kUsageError, "bad usage, or a module, image or settings file that cannot be read"},
    {kWriteError, "an output could not be written (the old file, if any, is kept)"},
    {kPluginError, "the filter answered an error; nothing was written"},
    {kPageFailed, "batch: one or more pages failed (each is reported); the others were written"},
    {kNoDisplay, "no display is available for --dialog or about; nothing was written"},
    {kCancelled, "cancelled (Ctrl-C, or the filter answered -128); nothing was written"},
};

} // namespace pihost
