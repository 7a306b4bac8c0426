// libFuzzer target for reading Sarvel's preferences file as the module reads it (as text):
// any bytes must leave a record of Sarvel's signature and version, and that record must
// write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include "MemoryBuffer.h"
#include "framework/PrefsFile.h"
#include "sarvel/SarvelPrefs.h"

namespace {

CSarvelParams ReadText(const uint8_t* data, size_t size)
{
    MemoryBuffer raw(data, size);
    TextReadBuf text(raw);
    std::istream in(&text);
    CSarvelParams params;
    ReadSarvelPrefs(in, params);
    return params;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CSarvelParams first = ReadText(data, size);
    if (first.signature != kSarvelSignature || first.version != kSarvelParamsVersion)
        __builtin_trap();

    std::stringbuf file;
    {
        TextWriteBuf text(file);
        std::ostream out(&text);
        WriteSarvelPrefs(out, first);
        out.flush();
    }
    const std::string bytes = file.str();
    const CSarvelParams second = ReadText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!(first == second))
        __builtin_trap();
    return 0;
}
