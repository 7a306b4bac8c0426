#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "host/ChildProcess.h"

extern char** environ;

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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        error = std::strerror(result);
        return false;
    }
    handle_ = pid;
    hasEnded_ = false;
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
