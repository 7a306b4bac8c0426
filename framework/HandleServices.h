// Handle services: the host's handle procedures when it offers a complete set, otherwise
// blocks of the module's own memory with the same contract.
#pragma once

#include "hostapi/PluginInterface.h"

bool HostHandlesAvailable(const HandleProcs* procs);
Handle NewHostHandle(const HandleProcs* procs, int32_t size);
void DisposeHostHandle(const HandleProcs* procs, Handle handle);
int32_t GetHostHandleSize(const HandleProcs* procs, Handle handle);
Ptr LockHostHandle(const HandleProcs* procs, Handle handle);
void UnlockHostHandle(const HandleProcs* procs, Handle handle);
