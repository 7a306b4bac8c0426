/*
 * The host's handle procedures are plain function pointers with no context, so each reaches the
 * run's HandleSuite through gCurrentHost. The suite keeps every block it hands out in a map keyed
 * by its handle, which lets it answer sizes, report live handles and copy bytes in and out. The
 * forgetful table copies the real procedures and swaps in getSize and setSize versions that ignore
 * the handle.
 */
#include "HandleSuite.h"

#include <cstring>

#include "CurrentHost.h"

namespace pihost {

const CurrentHost* gCurrentHost = nullptr;

namespace {

// Every procedure below dereferences gCurrentHost, so it must point at the run's host before the
// filter calls any of them.
HandleSuite& Handles() { return *gCurrentHost->handles; }

Handle NewProc(int32_t size) { return Handles().New(size); }
void DisposeProc(Handle h) { Handles().Dispose(h); }
int32_t GetSizeProc(Handle h) { return Handles().Size(h); }
OSErr SetSizeProc(Handle h, int32_t size) { return Handles().SetSize(h, size); }
// Only a handle the suite owns yields its data pointer; anything else answers null, and the lock
// flag is ignored.
Ptr LockProc(Handle h, Boolean) { return Handles().Owns(h) ? *h : nullptr; }
void UnlockProc(Handle) {}
void RecoverSpaceProc(int32_t) {}
// The forgetful pair never looks the handle up: size is always 0 and a resize always reports
// success without changing anything.
int32_t ForgetfulGetSizeProc(Handle) { return 0; }
OSErr ForgetfulSetSizeProc(Handle, int32_t) { return noErr; }

} // namespace

HandleSuite::HandleSuite()
{
    procs_.handleProcsVersion = kCurrentHandleProcsVersion;
    procs_.numHandleProcs = kCurrentHandleProcsCount;
    procs_.newProc = NewProc;
    procs_.disposeProc = DisposeProc;
    procs_.getSizeProc = GetSizeProc;
    procs_.setSizeProc = SetSizeProc;
    procs_.lockProc = LockProc;
    procs_.unlockProc = UnlockProc;
    procs_.recoverSpaceProc = RecoverSpaceProc;
    procs_.disposeRegularHandleProc = DisposeProc;
    // The copy is taken after every real procedure is set, so the forgetful table differs only in
    // the two procedures replaced next.
    forgetfulProcs_ = procs_;
    forgetfulProcs_.getSizeProc = ForgetfulGetSizeProc;
    forgetfulProcs_.setSizeProc = ForgetfulSetSizeProc;
}

HandleSuite::~HandleSuite() = default;

Handle HandleSuite::New(int32_t size)
{
    // A negative size answers a null handle and tracks nothing.
    if (size < 0)
        return nullptr;
    auto block = std::make_unique<Block>();
    block->storage.assign(size_t(size) + 1, 0); // never a null data pointer, even for 0 bytes
    block->data = block->storage.data();
    block->size = size;
    // The Block's own address is the handle; because data is its first field, *handle reads the
    // data pointer.
    Handle handle = reinterpret_cast<Handle>(block.get());
    blocks_.emplace(handle, std::move(block));
    return handle;
}

// Erasing an unknown or already disposed handle leaves the map unchanged.
void HandleSuite::Dispose(Handle handle) { blocks_.erase(handle); }

int32_t HandleSuite::Size(Handle handle) const
{
    auto it = blocks_.find(handle);
    return it == blocks_.end() ? 0 : it->second->size;
}

OSErr HandleSuite::SetSize(Handle handle, int32_t size)
{
    auto it = blocks_.find(handle);
    // The unknown-handle check comes first, so SetSize(unknown, -1) answers nilHandleErr, not
    // paramErr.
    if (it == blocks_.end())
        return nilHandleErr;
    if (size < 0)
        return paramErr;
    Block& block = *it->second;
    // Bytes kept up to the new size survive, new bytes are zero, and the spare byte remains; data
    // is refreshed because resize may move the storage.
    block.storage.resize(size_t(size) + 1, 0);
    block.data = block.storage.data();
    block.size = size;
    return noErr;
}

bool HandleSuite::Owns(Handle handle) const { return blocks_.count(handle) != 0; }

std::vector<char> HandleSuite::Bytes(Handle handle) const
{
    auto it = blocks_.find(handle);
    if (it == blocks_.end())
        return {};
    return std::vector<char>(it->second->data, it->second->data + it->second->size);
}

Handle HandleSuite::FromBytes(const std::vector<char>& bytes)
{
    // An empty vector still gets a real handle of size 0; memcpy writes through *handle, which is
    // the block's data.
    Handle handle = New(int32_t(bytes.size()));
    if (handle != nullptr && !bytes.empty())
        std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

} // namespace pihost
