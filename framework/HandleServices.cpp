#include "HandleServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// Some hosts answer size 0 for every handle they allocated and leave a handle as it was on
// setSize. A handle the host made at this module's request holds at least the size asked
// for: when the host answers less for it straight away, that size is remembered for the run
// and trusted where the host answers less. A host that answers right is always believed,
// and a size the host only agreed to change is never remembered: that block may be smaller.
std::vector<std::pair<Handle, int32_t>> gRequestedSizes;

int32_t RequestedSize(Handle handle)
{
    for (const auto& [known, size] : gRequestedSizes)
        if (known == handle)
            return size;
    return 0;
}

void ForgetRequestedSize(Handle handle)
{
    gRequestedSizes.erase(std::remove_if(gRequestedSizes.begin(), gRequestedSizes.end(),
                                         [handle](const auto& entry) { return entry.first == handle; }),
                          gRequestedSizes.end());
}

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
    if (HostHandlesAvailable(procs)) {
        Handle handle = procs->newProc(size);
        if (handle != nullptr) {
            // A host may hand out an address again once it was disposed behind our back.
            ForgetRequestedSize(handle);
            if (procs->getSizeProc(handle) < size)
                gRequestedSizes.emplace_back(handle, size);
        }
        return handle;
    }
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
        ForgetRequestedSize(handle);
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
        return std::max(procs->getSizeProc(handle), RequestedSize(handle));
    return reinterpret_cast<OwnBlock*>(handle)->size;
}

void ForgetRequestedSizes() { gRequestedSizes.clear(); }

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
        // Whatever the host does with the request, the size asked for at creation is past.
        ForgetRequestedSize(parameters);
        firstError = procs->setSizeProc(parameters, size);
        if (firstError == noErr && GetHostHandleSize(procs, parameters) < size) {
            // The host agreed but left the handle as it was: put a new handle of the host's
            // in its place, with what is known of the old one's bytes.
            Handle replacement = NewHostHandle(procs, size);
            if (replacement == nullptr)
                return memFullErr;
            const int32_t known = std::min(GetHostHandleSize(procs, parameters), size);
            bool isCopied = false;
            {
                const HostHandleLock from(procs, parameters);
                const HostHandleLock to(procs, replacement);
                if (to.Data() != nullptr) {
                    if (known > 0 && from.Data() != nullptr)
                        std::memcpy(to.Data(), from.Data(), size_t(known));
                    isCopied = true;
                }
            }
            if (!isCopied) {
                DisposeHostHandle(procs, replacement);
                return nilHandleErr;
            }
            DisposeHostHandle(procs, parameters);
            parameters = replacement;
            record->parameters = parameters;
        }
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
