#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "host/ChildProcess.h"
#include "host/ExitStatus.h"

namespace pihost {

ChildProcess::~ChildProcess()
{
    if (handle_ != -1 && !hasEnded_)
        waitpid(pid_t(handle_), nullptr, 0);
}

bool ChildProcess::Start(const std::vector<std::string>& arguments, const std::string& logPath, std::string& error)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The child reports a failure before its program runs through this pipe; a successful
    // exec closes it empty.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (pid == 0) {
        // Only calls that are safe after fork from here on. The page ends with its batch,
        // however the batch ends (even kill -9): it is told as if cancelled, and cleans up.
        // A batch that ended before the request took hold is noticed by the changed parent.
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        sigaction(SIGTERM, &plain, nullptr); // the batch's own handler would swallow it
        const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        int failure = 0;
        if (nothing < 0 || log < 0 || dup2(nothing, STDIN_FILENO) < 0 || dup2(nothing, STDOUT_FILENO) < 0 ||
            dup2(log, STDERR_FILENO) < 0 || prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
            failure = errno;
        if (failure == 0 && getppid() != parent)
            _exit(kCancelled);
        if (failure == 0) {
            execv(argv[0], argv.data());
            failure = errno;
        }
        ssize_t ignored = write(report[1], &failure, sizeof(failure));
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int failure = 0;
    ssize_t got = 0;
    do
        got = read(report[0], &failure, sizeof(failure));
    while (got < 0 && errno == EINTR);
    close(report[0]);
    handle_ = pid;
    hasEnded_ = false;
    if (got == ssize_t(sizeof(failure))) {
        waitpid(pid, nullptr, 0);
        hasEnded_ = true;
        error = std::strerror(failure);
        return false;
    }
    return true;
}

bool ChildProcess::HasEnded(int& status, std::string& reason)
{
    if (handle_ == -1 || hasEnded_)
        return true;
    int raw = 0;
    const pid_t ended = waitpid(pid_t(handle_), &raw, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR))
        return false;
    hasEnded_ = true;
    if (ended > 0 && WIFEXITED(raw)) {
        status = WEXITSTATUS(raw);
        return true;
    }
    status = -1;
    reason = ended < 0 ? std::string("lost: ") + std::strerror(errno)
                       : std::string("ended by signal ") + std::to_string(WTERMSIG(raw)) + " (" +
                             strsignal(WTERMSIG(raw)) + ")";
    return true;
}

void ChildProcess::Interrupt()
{
    if (handle_ != -1 && !hasEnded_)
        kill(pid_t(handle_), SIGINT);
}

std::string ExecutablePath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

} // namespace pihost
