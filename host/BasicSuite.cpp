#include "BasicSuite.h"

#include <cstdlib>
#include <cstring>

namespace pihost {
namespace {

SPErr AcquireSuite(const char*, int32_t, const void** suite)
{
    if (suite != nullptr)
        *suite = nullptr;
    return kSPSuiteNotFoundError;
}
SPErr ReleaseSuite(const char*, int32_t) { return kSPSuiteNotFoundError; }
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
