#include <windows.h>

#include "WinText.h"
#include "host/ChildProcess.h"

namespace pihost {
namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// One argument quoted so that the child's CommandLineToArgvW gives it back unchanged:
// backslashes double only before a quote.
std::wstring Quoted(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t ch : argument) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += ch;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// An inheritable handle, opened just before the child starts and closed right after: only
// one child is ever being started, so no child inherits another's files.
HANDLE OpenInheritable(const std::wstring& path, DWORD access, DWORD creation)
{
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The pages' job: closing its last handle ends every process in it, and the system closes
// it when this process ends, however it ends. Made once, kept open until then.
HANDLE PagesJob()
{
    static const HANDLE job = [] {
        const HANDLE created = CreateJobObjectW(nullptr, nullptr);
        if (created == nullptr)
            return HANDLE(nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
            CloseHandle(created);
            return HANDLE(nullptr);
        }
        return created;
    }();
    return job;
}

} // namespace

ChildProcess::~ChildProcess()
{
    if (handle_ == -1)
        return;
    if (!hasEnded_)
        WaitForSingleObject(AsHandle(handle_), INFINITE);
    CloseHandle(AsHandle(handle_));
}

bool ChildProcess::Start(const std::vector<std::string>& arguments, const std::string& logPath, std::string& error)
{
    std::wstring commandLine;
    for (const std::string& argument : arguments)
        commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(WideFromUtf8(argument));
    const HANDLE nothing = OpenInheritable(L"NUL", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    const HANDLE log = OpenInheritable(WideFromUtf8(logPath), GENERIC_WRITE, CREATE_NEW);
    if (nothing == INVALID_HANDLE_VALUE || log == INVALID_HANDLE_VALUE) {
        error = SystemErrorText(GetLastError());
        if (nothing != INVALID_HANDLE_VALUE)
            CloseHandle(nothing);
        if (log != INVALID_HANDLE_VALUE)
            CloseHandle(log);
        return false;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = nothing;
    startup.hStdError = log;
    PROCESS_INFORMATION process{};
    const std::wstring program = WideFromUtf8(arguments.at(0));
    // The child starts suspended and joins the pages' job before it runs a single step. A
    // system without jobs (an old one, inside a job that forbids more) still runs the page.
    const HANDLE job = PagesJob();
    const BOOL started = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                        nullptr, nullptr, &startup, &process);
    const DWORD startError = GetLastError();
    CloseHandle(nothing);
    CloseHandle(log);
    if (!started) {
        error = SystemErrorText(startError);
        return false;
    }
    if (job != nullptr)
        AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    handle_ = reinterpret_cast<intptr_t>(process.hProcess);
    hasEnded_ = false;
    return true;
}

bool ChildProcess::HasEnded(int& status, std::string& reason)
{
    if (handle_ == -1 || hasEnded_)
        return true;
    if (WaitForSingleObject(AsHandle(handle_), 0) == WAIT_TIMEOUT)
        return false;
    hasEnded_ = true;
    DWORD code = 0;
    if (!GetExitCodeProcess(AsHandle(handle_), &code)) {
        status = -1;
        reason = "lost: " + SystemErrorText(GetLastError());
    } else if (code >= 0xC0000000u) {
        // An exception code (an access violation, a stack overflow), not an exit status.
        char text[40];
        wsprintfA(text, "ended by exception 0x%08lX", static_cast<unsigned long>(code));
        status = -1;
        reason = text;
    } else {
        status = int(code);
    }
    return true;
}

// The child shares this console, so the user's Ctrl-C has reached it already; a batch
// cancelled any other way lets the running pages finish.
void ChildProcess::Interrupt() {}

std::string ExecutablePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size())
            return Utf8FromWide(path.c_str(), int(length));
        path.resize(path.size() * 2);
    }
}

std::string TemporaryFolder()
{
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    return length == 0 || length > MAX_PATH ? std::string(".") : Utf8FromWide(path, int(length));
}

} // namespace pihost
