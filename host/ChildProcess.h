// Another pihost process, for a batch that runs its pages side by side: the filters keep
// process-wide state (the entry point's globals, per-thread random sources, their own
// worker threads), so each page runs in a process of its own, as it would in its own host.
// posix/ChildProcessPosix.cpp and win/ChildProcessWin.cpp; paths and texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pihost {

class ChildProcess {
public:
    ChildProcess() = default;
    // Waits for a child still running: a batch never leaves one behind.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `arguments` (the program first) with no input, its standard output discarded
    // and its standard error into a new file at `logPath`. It shares the terminal's
    // interruption: Ctrl-C reaches it as it reaches this process.
    bool Start(const std::vector<std::string>& arguments, const std::string& logPath, std::string& error);
    // Whether it has ended, without waiting; then `status` is its exit status, or -1 when
    // it did not exit by itself (a crash, a signal), with `reason` saying how it ended.
    bool HasEnded(int& status, std::string& reason);
    // Asks it to cancel, as Ctrl-C would.
    void Interrupt();

private:
    intptr_t handle_ = -1; // process id (POSIX) or process handle (Windows)
    bool hasEnded_ = false;
};

// This program's own file, to start more of it.
std::string ExecutablePath();
// The folder for temporary files.
std::string TemporaryFolder();

} // namespace pihost
