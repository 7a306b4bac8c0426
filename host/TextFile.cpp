#include "TextFile.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "System.h"

namespace pihost {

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
    text.clear();
    std::vector<uint8_t> block(size_t(64) << 10);
    for (;;) {
        size_t read = 0;
        if (!file.Read(block.data(), block.size(), read, error))
            return false;
        if (read == 0)
            break;
        // Counted as it comes: the file may grow while it is read.
        if (read > maxBytes - text.size()) {
            error = "it is larger than " + std::to_string(maxBytes >> 10) + " KB, too large for this kind of file";
            return false;
        }
        text.append(block.begin(), block.begin() + std::ptrdiff_t(read));
    }
    return true;
}

} // namespace pihost
