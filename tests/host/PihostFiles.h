// Files and background runs for the tests of pihost's outputs: a folder per test in which
// every file left behind shows, pages drawn by a function, and a pihost run in the
// background that a test can signal.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PihostCommand.h"
#include "host/Document.h"

namespace pihosttest {

// A folder of the test's own, so that every file left in it shows.
inline std::string Folder()
{
    const std::string folder = Work() + "folder/";
    std::system(("rm -rf " + folder).c_str());
    mkdir(folder.c_str(), 0755);
    return folder;
}

inline std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

// A page whose pixels come from `colour(x, y)`.
template <class Colour>
void WritePage(const std::string& path, int32_t width, int32_t height, Colour colour)
{
    pihost::Document page;
    page.width = width;
    page.height = height;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const std::array<uint8_t, 3> rgb = colour(x, y);
            page.pixels.insert(page.pixels.end(), rgb.begin(), rgb.end());
        }
    std::string error;
    ASSERT_TRUE(pihost::WriteDocument(path, page, error)) << error;
}

// Black but for one red pixel in a corner, and large: at the greatest depth most searches run
// off the page before they meet it, so Sarvel takes seconds on it, long enough to be
// interrupted on the way.
inline void WriteSlowSarvelPage(const std::string& path)
{
    WritePage(path, 3000, 3000, [](int32_t x, int32_t y) {
        return std::array<uint8_t, 3>{uint8_t(x + y == 0 ? 255 : 0), 0, 0};
    });
}

// pihost started in the background, so that the test can signal it.
class BackgroundRun {
public:
    // `environment`: NAME=VALUE settings for the run alone.
    explicit BackgroundRun(const std::vector<std::string>& args, std::vector<std::string> environment = {})
    {
        // What an earlier run of the test printed must not be taken for this run's.
        unlink((Work() + "stdout.txt").c_str());
        unlink((Work() + "stderr.txt").c_str());
        pid_ = fork();
        if (pid_ != 0)
            return;
        const int out = open((Work() + "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open((Work() + "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        for (std::string& setting : environment)
            putenv(setting.data());
        const std::string program = kDist + "/pihost";
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ~BackgroundRun()
    {
        if (pid_ > 0 && !isDone_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void Signal(int signal) const { kill(pid_, signal); }

    // The exit status once the run has ended, or -1 when it has not within the time.
    Outcome Wait(std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        int raw = 0;
        while (waitpid(pid_, &raw, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end)
                return {-1, "", "the run did not end"};
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        isDone_ = true;
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(Work() + "stdout.txt"), Slurp(Work() + "stderr.txt")};
    }

private:
    pid_t pid_ = -1;
    bool isDone_ = false;
};

inline std::string LastLine(const std::string& text)
{
    const size_t end = text.empty() ? 0 : text.size() - 1;
    const size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1);
}

constexpr auto kPatience = std::chrono::seconds(120);

} // namespace pihosttest
