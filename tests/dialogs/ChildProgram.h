// A program of the Windows build run as a user runs it from a console, in a process of its
// own: its standard output goes to a file and its standard error to another beside it, and
// the dialogs it shows on its main thread are driven like those of a host step.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "DialogDriver.h"

namespace dialogs {

class ChildProgram {
public:
    // Starts `program` with `arguments`, its standard output going to `outputPath` and its
    // standard error to `outputPath` followed by ".err"; throws DriverError when it cannot
    // be started.
    ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& outputPath);
    // Ends a program that is still running, so a failed test leaves none behind.
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // The dialog the program shows on its main thread, once it shows; throws when the
    // program ends first or none shows in time.
    Dialog WaitForDialog() const;
    // Waits for the program to end and answers its exit status; throws after kWaitLimit.
    DWORD Wait();
    // What the program wrote to its standard output, and to its standard error.
    std::string Output() const;
    std::string Errors() const;

private:
    PROCESS_INFORMATION process_{};
    std::string outputPath_;
};

} // namespace dialogs
