#include "BasicSuite.h"

#include <cstdlib>
#include <cstring>

#include "PresetsSuites.h"

namespace pihost {
namespace {

// The suite of that name and version, or null.
const void* OfferedSuite(const char* name, int32_t version)
{
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(name, kPSGetFileListSuite) == 0 && version == kPSGetFileListSuiteVersion5)
        return GetFileListSuite();
    if (std::strcmp(name, kPSGetPathSuite) == 0 && version == kPSGetPathSuiteVersion1)
        return GetPathSuite();
    return nullptr;
}

SPErr AcquireSuite(const char* name, int32_t version, const void** suite)
{
    const void* offered = OfferedSuite(name, version);
    if (suite != nullptr)
        *suite = offered;
    return offered != nullptr ? kSPNoError : kSPSuiteNotFoundError;
}
SPErr ReleaseSuite(const char* name, int32_t version)
{
    return OfferedSuite(name, version) != nullptr ? kSPNoError : kSPSuiteNotFoundError;
}
// A null on either side compares unequal, even when both are null.
SPBoolean IsEqual(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
SPErr AllocateBlock(size_t size, void** block)
{
    *block = std::malloc(size ? size : 1);
    return *block != nullptr ? kSPNoError : kSPBadParameterError;
}
SPErr FreeBlock(void* block)
{
    std::free(block);
    return kSPNoError;
}
SPErr ReallocateBlock(void* block, size_t size, void** newBlock)
{
    *newBlock = std::realloc(block, size ? size : 1);
    return *newBlock != nullptr ? kSPNoError : kSPBadParameterError;
}
SPErr Undefined() { return kSPUnimplementedError; }

SPBasicSuite gSuite{AcquireSuite, ReleaseSuite, IsEqual, AllocateBlock, FreeBlock, ReallocateBlock, Undefined};

} // namespace

SPBasicSuite* GetBasicSuite() { return &gSuite; }

} // namespace pihost
