/*
 * Reads an open file into a byte vector one block at a time, growing the vector before each read
 * and trimming it to what came, until end of file, the limit, an interruption or a failure.
 */
#include "FileRead.h"

#include <algorithm>

namespace pihost {

IoStatus ReadFileBytes(SystemFile& file, size_t blockBytes, uint64_t limit, const InterruptCheck& interrupted,
                       const StatedEnd& statedEnd, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    for (;;) {
        if (interrupted && interrupted())
            return IoStatus::Interrupted;
        const size_t at = bytes.size();
        const size_t block = size_t(std::min<uint64_t>(blockBytes, limit - at));
        if (block == 0)
            return IoStatus::Done;
        bytes.resize(at + block);
        size_t read = 0;
        if (!file.Read(bytes.data() + at, block, read, error))
            return IoStatus::Failed;
        bytes.resize(at + read);
        if (read == 0)
            return IoStatus::Done;
        // Only the first block may shorten the limit. Taking the max with the bytes held keeps
        // limit at or above them, so `limit - at` never wraps: a 4096-byte first block that states
        // 100 leaves limit at 4096, and the next block is 0.
        if (at == 0 && statedEnd) {
            if (const uint64_t end = statedEnd(bytes.data(), bytes.size()))
                limit = std::min(limit, std::max<uint64_t>(end, bytes.size()));
        }
    }
}

} // namespace pihost
