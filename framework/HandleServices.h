// Handle services: the host's handle procedures when it offers a complete set, otherwise
// blocks of the module's own memory with the same contract.
#pragma once

#include <cstdint>
#include <functional>

#include "hostapi/PluginInterface.h"

bool HostHandlesAvailable(const HandleProcs* procs);
Handle NewHostHandle(const HandleProcs* procs, int32_t size);
void DisposeHostHandle(const HandleProcs* procs, Handle handle);
// The host's answer, or the size this run asked the host for when the host answers less.
int32_t GetHostHandleSize(const HandleProcs* procs, Handle handle);
// Ends the run's memory of the sizes it asked the host for (the handles may be the host's
// to reuse once the run is over).
void ForgetRequestedSizes();
Ptr LockHostHandle(const HandleProcs* procs, Handle handle);
void UnlockHostHandle(const HandleProcs* procs, Handle handle);

// Keeps a handle locked for as long as it lives: the data address is valid until then.
// A null handle gives null data and needs no unlocking.
class HostHandleLock {
public:
    HostHandleLock(const HandleProcs* procs, Handle handle)
        : procs_(procs), handle_(handle), data_(LockHostHandle(procs, handle))
    {
    }
    ~HostHandleLock() { UnlockHostHandle(procs_, handle_); }
    HostHandleLock(const HostHandleLock&) = delete;
    HostHandleLock& operator=(const HostHandleLock&) = delete;

    Ptr Data() const { return data_; }

private:
    const HandleProcs* procs_;
    Handle handle_;
    Ptr data_;
};

// Owns a handle and disposes of it when it goes out of scope, unless it was handed on.
class ScopedHostHandle {
public:
    explicit ScopedHostHandle(const HandleProcs* procs, Handle handle = nullptr)
        : procs_(procs), handle_(handle)
    {
    }
    ~ScopedHostHandle() { DisposeHostHandle(procs_, handle_); }
    ScopedHostHandle(const ScopedHostHandle&) = delete;
    ScopedHostHandle& operator=(const ScopedHostHandle&) = delete;

    Handle Get() const { return handle_; }
    // For procedures that fill in or clear a handle: what they leave here is owned.
    Handle& Slot() { return handle_; }
    // Hands the handle on; this owner forgets it.
    Handle Release()
    {
        Handle handle = handle_;
        handle_ = nullptr;
        return handle;
    }

private:
    const HandleProcs* procs_;
    Handle handle_;
};

// Puts a filter's parameter block into the host's `parameters` handle: creates the handle
// when there is none, brings one of another size to `size` bytes, and lets `write` fill the
// locked data in place (bytes it does not write keep what the handle held). Nothing is
// written when no handle of at least `size` bytes can be had. Answers the first error the
// host reported, or noErr; memFullErr when no handle could be created.
OSErr StoreParamBlock(FilterRecord* record, const HandleProcs* procs, int32_t size,
                      const std::function<void(uint8_t* block)>& write);
