// Small text files that pihost reads whole: settings files, page lists and a page's
// messages. Only plain files are read, never more than a stated size, so a device, a pipe
// or a file of the wrong kind is refused at once instead of filling memory or blocking.
#pragma once

#include <cstddef>
#include <string>

namespace pihost {

// The text of `path`; false with a reason when it is not a plain file (a folder, a device
// such as /dev/zero, a pipe) or holds more than `maxBytes`.
bool ReadTextFile(const std::string& path, size_t maxBytes, std::string& text, std::string& error);

// Settings files and page lists hold a few hundred bytes; this leaves room for thousands
// of pages.
constexpr size_t kMaxSettingsFileBytes = size_t(1) << 20;
constexpr size_t kMaxListFileBytes = size_t(16) << 20;

} // namespace pihost
