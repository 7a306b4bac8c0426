#include "HandleServices.h"

#include <cstdlib>
#include <new>

namespace {

// The module's own handle: like a host handle, its first pointer-sized field points at
// the data, so a Handle can be dereferenced the same way either way.
struct OwnBlock {
    char* data;
    int32_t size;
};

} // namespace

bool HostHandlesAvailable(const HandleProcs* procs)
{
    return procs != nullptr && procs->handleProcsVersion == kCurrentHandleProcsVersion &&
           procs->numHandleProcs >= kCurrentHandleProcsCount && procs->newProc != nullptr &&
           procs->disposeProc != nullptr && procs->getSizeProc != nullptr &&
           procs->setSizeProc != nullptr;
}

Handle NewHostHandle(const HandleProcs* procs, int32_t size)
{
    if (HostHandlesAvailable(procs))
        return procs->newProc(size);
    if (size < 0)
        return nullptr;
    auto* block = new (std::nothrow) OwnBlock{static_cast<char*>(std::calloc(size ? size : 1, 1)), size};
    if (block != nullptr && block->data == nullptr) {
        delete block;
        return nullptr;
    }
    return reinterpret_cast<Handle>(block);
}

void DisposeHostHandle(const HandleProcs* procs, Handle handle)
{
    if (handle == nullptr)
        return;
    if (HostHandlesAvailable(procs)) {
        procs->disposeProc(handle);
        return;
    }
    auto* block = reinterpret_cast<OwnBlock*>(handle);
    std::free(block->data);
    delete block;
}

int32_t GetHostHandleSize(const HandleProcs* procs, Handle handle)
{
    if (handle == nullptr)
        return 0;
    if (HostHandlesAvailable(procs))
        return procs->getSizeProc(handle);
    return reinterpret_cast<OwnBlock*>(handle)->size;
}

Ptr LockHostHandle(const HandleProcs* procs, Handle handle)
{
    if (handle == nullptr)
        return nullptr;
    if (HostHandlesAvailable(procs))
        return procs->lockProc != nullptr ? procs->lockProc(handle, false) : *handle;
    return reinterpret_cast<OwnBlock*>(handle)->data;
}

void UnlockHostHandle(const HandleProcs* procs, Handle handle)
{
    if (handle != nullptr && HostHandlesAvailable(procs) && procs->unlockProc != nullptr)
        procs->unlockProc(handle);
}

OSErr StoreParamBlock(FilterRecord* record, const HandleProcs* procs, int32_t size,
                      const std::function<void(uint8_t* block)>& write)
{
    // Read and written by value: the field sits misaligned in the packed record.
    Handle parameters = record->parameters;
    OSErr firstError = noErr;
    if (parameters == nullptr) {
        parameters = NewHostHandle(procs, size);
        if (parameters == nullptr)
            return memFullErr;
        record->parameters = parameters;
    } else if (GetHostHandleSize(procs, parameters) != size && HostHandlesAvailable(procs)) {
        firstError = procs->setSizeProc(parameters, size);
    }
    // A handle that could not be brought to the block's size is never written past its end.
    if (GetHostHandleSize(procs, parameters) < size)
        return firstError != noErr ? firstError : memFullErr;
    const HostHandleLock lock(procs, parameters);
    if (lock.Data() == nullptr)
        return firstError != noErr ? firstError : nilHandleErr;
    write(reinterpret_cast<uint8_t*>(lock.Data()));
    return firstError;
}
