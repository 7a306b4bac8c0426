#include "TextFile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "FileRead.h"
#include "System.h"

namespace pihost {
namespace {

constexpr size_t kReadBlockBytes = size_t(64) << 10;

} // namespace

bool ReadTextFile(const std::string& path, size_t maxBytes, std::string& text, std::string& error)
{
    // The kind is asked before opening: opening a pipe would wait for a writer.
    namespace fs = std::filesystem;
    std::error_code code;
    const fs::file_status status = fs::status(fs::u8path(path), code);
    if (code) {
        error = code.message();
        return false;
    }
    if (status.type() == fs::file_type::directory) {
        error = "it is a folder";
        return false;
    }
    if (status.type() != fs::file_type::regular) {
        error = "it is not a plain file (a device or a pipe, for example)";
        return false;
    }
    SystemFile file;
    if (!file.OpenForReading(path, error))
        return false;
    // One byte past the bound tells a file that is too large.
    const uint64_t limit = std::min<uint64_t>(maxBytes, UINT64_MAX - 1) + 1;
    std::vector<uint8_t> bytes;
    if (ReadFileBytes(file, kReadBlockBytes, limit, nullptr, nullptr, bytes, error) != IoStatus::Done)
        return false;
    if (bytes.size() > maxBytes) {
        error = "it is larger than " + std::to_string(maxBytes >> 10) + " KB, too large for this kind of file";
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace pihost
