// A fresh, empty folder that stands in for the user's configuration folder while a test
// runs: XDG_CONFIG_HOME points at it, and both go when the test ends. Each test process gets
// its own, so tests that load and save preferences never meet.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <boost/filesystem.hpp>

class ScopedConfigFolder {
public:
    ScopedConfigFolder()
    {
        namespace fs = boost::filesystem;
        root_ = (fs::temp_directory_path() / fs::unique_path("korvane-config-%%%%-%%%%-%%%%")).string();
        fs::create_directories(root_);
        folder_ = root_ + "/config";
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        hadPrevious_ = previous != nullptr;
        if (hadPrevious_)
            previous_ = previous;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    ~ScopedConfigFolder()
    {
        if (hadPrevious_)
            setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        boost::system::error_code ignored;
        boost::filesystem::remove_all(root_, ignored);
    }
    ScopedConfigFolder(const ScopedConfigFolder&) = delete;
    ScopedConfigFolder& operator=(const ScopedConfigFolder&) = delete;

    // The configuration folder (not created until something needs it) and the folder that
    // holds it, where a file named right after the folder's text lands.
    const std::string& Folder() const { return folder_; }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
    std::string folder_;
    std::string previous_;
    bool hadPrevious_ = false;
};

inline bool FileExists(const std::string& path)
{
    return boost::filesystem::exists(path);
}

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
