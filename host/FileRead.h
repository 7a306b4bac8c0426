// Reading a whole file in blocks, within a bound: the one loop behind the image reader and
// the small text files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SafeOutput.h"
#include "System.h"

namespace pihost {

// Where a file ends as its first bytes state it (a header's length); 0 when they do not say.
using StatedEnd = std::function<uint64_t(const uint8_t* bytes, size_t size)>;

// Reads the open `file` to its end, or until `bytes` holds `limit` bytes, in blocks of
// `blockBytes`, asking `interrupted` (when given) before each block. `statedEnd` (when
// given) sees the first block and may end the read early where the file says it ends; the
// first block is kept whole. The file may grow while it is read: the bound is counted as
// the bytes come.
IoStatus ReadFileBytes(SystemFile& file, size_t blockBytes, uint64_t limit, const InterruptCheck& interrupted,
                       const StatedEnd& statedEnd, std::vector<uint8_t>& bytes, std::string& error);

} // namespace pihost
