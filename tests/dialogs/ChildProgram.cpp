/*
 * Runs a program in a process of its own and lets a test watch it like a host step. The
 * constructor starts it with its standard output and standard error going to two files, and closes
 * its own handles to them. WaitForDialog polls the program's main thread for a visible dialog, and
 * Wait blocks until the program ends. Output and Errors read the files back, and the destructor
 * ends a program still running.
 */
#include "ChildProgram.h"

#include "TestSupport.h"

namespace dialogs {
namespace {

// One word of a Windows command line: quoted, with the quotes inside it escaped.
std::string CommandWord(const std::string& word)
{
    // Quotes the word whole and puts a backslash before each double quote, so ab"c becomes "ab\"c"
    // and spaces stay inside one argument.
    std::string quoted = "\"";
    for (char c : word) {
        if (c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& outputPath)
    : outputPath_(outputPath)
{
    // The handles must be inheritable, and CreateProcessW is called with inheritance on, so the
    // child can write to these files as its standard output and error.
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    const auto create = [&](const std::string& path) {
        return CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                           CREATE_ALWAYS, 0, nullptr);
    };
    HANDLE output = create(outputPath);
    HANDLE errors = create(outputPath + ".err");
    // Either file failing to open stops the start, and neither handle is kept.
    if (output == INVALID_HANDLE_VALUE || errors == INVALID_HANDLE_VALUE) {
        CloseHandle(output);
        CloseHandle(errors);
        throw DriverError("cannot create " + outputPath);
    }
    std::string line = CommandWord(program);
    for (const std::string& argument : arguments)
        line += " " + CommandWord(argument);
    std::wstring wideLine = WideFromUtf8(line);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = errors;
    // CreateProcessW may write into the command line, so it is given the writable buffer of
    // wideLine rather than a constant string.
    const BOOL started = CreateProcessW(nullptr, wideLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process_);
    // The child holds its own inherited copies, so closing ours here leaves the files open only in
    // the child; FILE_SHARE_READ lets Output and Errors read them meanwhile.
    CloseHandle(output);
    CloseHandle(errors);
    if (!started)
        throw DriverError("cannot start " + program);
}

ChildProgram::~ChildProgram()
{
    // A zero timeout only asks whether the program is still running; a program that already ended
    // is not terminated.
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, DWORD(kWaitLimit.count()));
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

Dialog ChildProgram::WaitForDialog() const
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            const std::vector<HWND> dialogs = ThreadDialogs(process_.dwThreadId);
            found = dialogs.empty() ? nullptr : dialogs.front();
            // Stops waiting as soon as the program has ended, so a program that fails early shows
            // its output at once instead of waiting out the limit.
            return found != nullptr || WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
        },
        "the program's dialog");
    if (found == nullptr)
        throw DriverError("the program ended without showing a dialog; it wrote: " + Output() + Errors());
    return Dialog(found);
}

DWORD ChildProgram::Wait()
{
    if (WaitForSingleObject(process_.hProcess, DWORD(kWaitLimit.count())) != WAIT_OBJECT_0)
        throw DriverError("the program did not end in time");
    DWORD status = 0;
    GetExitCodeProcess(process_.hProcess, &status);
    return status;
}

std::string ChildProgram::Output() const { return FileBytes(WideFromUtf8(outputPath_)); }

std::string ChildProgram::Errors() const { return FileBytes(WideFromUtf8(outputPath_ + ".err")); }

} // namespace dialogs
