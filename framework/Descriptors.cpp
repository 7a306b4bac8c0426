/*
 * Checks and wraps the host's descriptor interface, which records and replays a filter's
 * parameters. HostDescriptorsAvailable decides whether the read and write procs may be used at
 * all, and OpenDescriptorWriter relies on it. DescriptorReader and DescriptorWriter each hold one
 * open token and remember the first error of their calls, so a caller can make many calls and
 * check once. The free functions settle who owns the host handles involved: the block's
 * descriptor, nested objects and text handles.
 */
#include "Descriptors.h"

#include <cstring>

#include "HandleServices.h"

namespace {

// Text handles are capped at this many bytes, so the length always fits the int32 size passed to
// the host.
constexpr std::size_t kMaxTextLength = 32767;

bool ReadProcsComplete(const ReadDescriptorProcs& procs)
{
    return procs.openReadDescriptorProc && procs.closeReadDescriptorProc && procs.getKeyProc &&
           procs.getIntegerProc && procs.getFloatProc && procs.getUnitFloatProc &&
           procs.getBooleanProc && procs.getTextProc && procs.getAliasProc &&
           procs.getEnumeratedProc && procs.getClassProc && procs.getSimpleReferenceProc &&
           procs.getObjectProc && procs.getCountProc && procs.getStringProc &&
           procs.getPinnedIntegerProc && procs.getPinnedFloatProc &&
           procs.getPinnedUnitFloatProc;
}

bool WriteProcsComplete(const WriteDescriptorProcs& procs)
{
    return procs.openWriteDescriptorProc && procs.closeWriteDescriptorProc &&
           procs.putIntegerProc && procs.putFloatProc && procs.putUnitFloatProc &&
           procs.putBooleanProc && procs.putTextProc && procs.putAliasProc &&
           procs.putEnumeratedProc && procs.putClassProc && procs.putSimpleReferenceProc &&
           procs.putObjectProc && procs.putCountProc && procs.putStringProc &&
           procs.putScopedClassProc && procs.putScopedObjectProc;
}

} // namespace

bool HostDescriptorsAvailable(const PIDescriptorParameters* descriptorParameters,
                              bool* newerInterface)
{
    if (descriptorParameters == nullptr)
        return false;
    const ReadDescriptorProcs* reading = descriptorParameters->readDescriptorProcs;
    const WriteDescriptorProcs* writing = descriptorParameters->writeDescriptorProcs;

    // A newer interface is reported before anything else is judged, so the caller learns
    // it even when that block is otherwise incomplete.
    const bool isNewer =
        descriptorParameters->descriptorParametersVersion > kCurrentDescriptorParametersVersion ||
        (reading != nullptr &&
         reading->readDescriptorProcsVersion > kCurrentReadDescriptorProcsVersion) ||
        (writing != nullptr &&
         writing->writeDescriptorProcsVersion > kCurrentWriteDescriptorProcsVersion);
    // Any one of the three versions above the current one counts; the other checks are then
    // skipped.
    if (isNewer) {
        if (newerInterface != nullptr)
            *newerInterface = true;
        return false;
    }
    if (descriptorParameters->descriptorParametersVersion != kCurrentDescriptorParametersVersion)
        return false;
    if (reading == nullptr || reading->readDescriptorProcsVersion != kCurrentReadDescriptorProcsVersion ||
        reading->numReadDescriptorProcs < kCurrentReadDescriptorProcsCount || !ReadProcsComplete(*reading))
        return false;
    // Both read and write procs must be complete, even for a caller that only reads or only
    // writes.
    if (writing == nullptr ||
        writing->writeDescriptorProcsVersion != kCurrentWriteDescriptorProcsVersion ||
        writing->numWriteDescriptorProcs < kCurrentWriteDescriptorProcsCount ||
        !WriteProcsComplete(*writing))
        return false;
    return true;
}

OSErr CloseDescriptorReader(PIDescriptorParameters* descriptorParameters,
                            const HandleProcs* handleProcs, PIReadDescriptor& reader)
{
    // The block's descriptor is disposed after the reader is closed, and set to null so it cannot
    // be disposed twice.
    const OSErr closed = descriptorParameters->readDescriptorProcs->closeReadDescriptorProc(reader);
    reader = nullptr;
    if (descriptorParameters->descriptor != nullptr) {
        DisposeHostHandle(handleProcs, descriptorParameters->descriptor);
        descriptorParameters->descriptor = nullptr;
    }
    return closed;
}

OSErr CloseDescriptorWriter(PIDescriptorParameters* descriptorParameters,
                            const HandleProcs* handleProcs, PIWriteDescriptor& writer)
{
    // Any descriptor the block already holds is disposed first, since the recorded one replaces
    // it.
    if (descriptorParameters->descriptor != nullptr) {
        DisposeHostHandle(handleProcs, descriptorParameters->descriptor);
        descriptorParameters->descriptor = nullptr;
    }
    PIDescriptorHandle recorded = nullptr;
    descriptorParameters->writeDescriptorProcs->closeWriteDescriptorProc(writer, &recorded);
    writer = nullptr;
    // Marks the recorded step as one whose dialog is optional on playback.
    descriptorParameters->recordInfo = plugInDialogOptional;
    descriptorParameters->descriptor = recorded;
    return noErr;
}

OSErr PutObjectKey(PIDescriptorParameters* descriptorParameters, const HandleProcs* handleProcs,
                   PIWriteDescriptor writer, DescriptorKeyID key, DescriptorClassID objectClass,
                   PIDescriptorHandle& object)
{
    const OSErr put =
        descriptorParameters->writeDescriptorProcs->putObjectProc(writer, key, objectClass, object);
    if (put != noErr)
        return put;
    // Only on success is the object handle disposed and nulled; on failure it stays with the
    // caller.
    DisposeHostHandle(handleProcs, object);
    object = nullptr;
    return noErr;
}

Handle TextHandleFromString(const HandleProcs* handleProcs, const char* text)
{
    // A null text gives a zero-length handle; no terminator is stored, so the handle holds exactly
    // the text bytes.
    const std::size_t length = text != nullptr ? strnlen(text, kMaxTextLength) : 0;
    Handle handle = NewHostHandle(handleProcs, static_cast<int32_t>(length));
    if (handle == nullptr)
        return nullptr;
    // A zero-length handle is returned without locking it.
    if (length > 0) {
        Ptr data = LockHostHandle(handleProcs, handle);
        if (data == nullptr) {
            DisposeHostHandle(handleProcs, handle);
            return nullptr;
        }
        std::memcpy(data, text, length);
        UnlockHostHandle(handleProcs, handle);
    }
    return handle;
}

void StringFromTextHandle(const HandleProcs* handleProcs, Handle text, char* buffer,
                          std::size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    // The buffer is emptied first, so every early return leaves an empty string.
    buffer[0] = '\0';
    if (size > 1)
        buffer[1] = '\0';
    if (text == nullptr)
        return;
    const Ptr data = LockHostHandle(handleProcs, text);
    if (data != nullptr) {
        const int32_t handleSize = GetHostHandleSize(handleProcs, text);
        std::size_t count = handleSize > 0 ? static_cast<std::size_t>(handleSize) : 0;
        // At most size - 1 bytes are copied to keep room for the terminator: with size 4 and a
        // 10-byte handle, 3 bytes are copied.
        if (count > size - 1)
            count = size - 1;
        std::memcpy(buffer, data, count);
        buffer[count] = '\0';
    }
    UnlockHostHandle(handleProcs, text);
}

bool IsDialogRequested(const PIDescriptorParameters* descriptorParameters)
{
    // Only plugInDialogDisplay asks for the dialog; every other play mode, or a null block, does
    // not.
    return descriptorParameters != nullptr &&
           descriptorParameters->playInfo == plugInDialogDisplay;
}

PIWriteDescriptor OpenDescriptorWriter(PIDescriptorParameters* descriptorParameters)
{
    // Null when the host's interface is not usable; each DescriptorWriter call then needs a
    // non-null token.
    if (!HostDescriptorsAvailable(descriptorParameters))
        return nullptr;
    return descriptorParameters->writeDescriptorProcs->openWriteDescriptorProc();
}

// Reads the block's own descriptor; closing disposes it. The block must carry read procs, as the
// constructor opens the reader at once.
DescriptorReader::DescriptorReader(PIDescriptorParameters* block, const HandleProcs* handleProcs,
                                   DescriptorKeyID* keys)
    : block_(block), handleProcs_(handleProcs), procs_(block->readDescriptorProcs),
      token_(procs_->openReadDescriptorProc(block->descriptor, keys)), consumesDescriptor_(true)
{
}

// Reads a nested object; the object handle stays the caller's and is not disposed on closing.
DescriptorReader::DescriptorReader(PIDescriptorParameters* block, PIDescriptorHandle object,
                                   DescriptorKeyID* keys)
    : block_(block), handleProcs_(nullptr), procs_(block->readDescriptorProcs),
      token_(procs_->openReadDescriptorProc(object, keys)), consumesDescriptor_(false)
{
}

// Remembers the first result that is not noErr; later errors do not replace it.
OSErr DescriptorReader::Keep(OSErr result)
{
    if (firstError_ == noErr)
        firstError_ = result;
    return result;
}

bool DescriptorReader::NextKey(DescriptorKeyID& key)
{
    if (token_ == nullptr)
        return false;
    DescriptorTypeID type = 0;
    int32_t flags = 0;
    // The key's type and flags are read and discarded; false also means the host has no further
    // key.
    return procs_->getKeyProc(token_, &key, &type, &flags) != 0;
}

OSErr DescriptorReader::GetInteger(int32_t& value)
{
    return Keep(procs_->getIntegerProc(token_, &value));
}

OSErr DescriptorReader::GetBoolean(Boolean& value)
{
    return Keep(procs_->getBooleanProc(token_, &value));
}

OSErr DescriptorReader::GetText(Handle& text)
{
    return Keep(procs_->getTextProc(token_, &text));
}

OSErr DescriptorReader::GetObject(DescriptorClassID* objectClass, PIDescriptorHandle& object)
{
    return Keep(procs_->getObjectProc(token_, objectClass, &object));
}

OSErr DescriptorReader::Close()
{
    // A reader that failed to open or is already closed reports noErr, so Close may be called more
    // than once.
    if (token_ == nullptr)
        return noErr;
    if (consumesDescriptor_)
        return Keep(CloseDescriptorReader(block_, handleProcs_, token_));
    const OSErr closed = procs_->closeReadDescriptorProc(token_);
    token_ = nullptr;
    return Keep(closed);
}

DescriptorWriter::DescriptorWriter(PIDescriptorParameters* block, const HandleProcs* handleProcs)
    : block_(block), handleProcs_(handleProcs), token_(OpenDescriptorWriter(block))
{
}

// A writer closed by CloseIntoBlock or CloseIntoObject has a null token, so this does nothing
// then.
DescriptorWriter::~DescriptorWriter()
{
    // Left open by an early return: what was written never reaches the host.
    ScopedHostHandle unused(handleProcs_);
    CloseIntoObject(unused);
}

OSErr DescriptorWriter::Keep(OSErr result)
{
    if (firstError_ == noErr)
        firstError_ = result;
    return result;
}

OSErr DescriptorWriter::PutInteger(DescriptorKeyID key, int32_t value)
{
    return Keep(block_->writeDescriptorProcs->putIntegerProc(token_, key, value));
}

OSErr DescriptorWriter::PutBoolean(DescriptorKeyID key, bool value)
{
    return Keep(block_->writeDescriptorProcs->putBooleanProc(token_, key, value ? 1 : 0));
}

OSErr DescriptorWriter::PutText(DescriptorKeyID key, const char* text)
{
    // The text handle is held only for the put, whatever its result.
    ScopedHostHandle handle(handleProcs_, TextHandleFromString(handleProcs_, text));
    if (handle.Get() == nullptr)
        return Keep(memFullErr);
    return Keep(block_->writeDescriptorProcs->putTextProc(token_, key, handle.Get()));
}

OSErr DescriptorWriter::PutObject(DescriptorKeyID key, DescriptorClassID objectClass,
                                  ScopedHostHandle& object)
{
    // Passing the slot lets a successful put empty the caller's handle.
    return Keep(PutObjectKey(block_, handleProcs_, token_, key, objectClass, object.Slot()));
}

OSErr DescriptorWriter::CloseIntoBlock()
{
    if (token_ == nullptr)
        return noErr;
    // The result becomes the block's descriptor, replacing the one it held.
    return Keep(CloseDescriptorWriter(block_, handleProcs_, token_));
}

OSErr DescriptorWriter::CloseIntoObject(ScopedHostHandle& object)
{
    if (token_ == nullptr)
        return noErr;
    PIDescriptorHandle closed = nullptr;
    const OSErr result = block_->writeDescriptorProcs->closeWriteDescriptorProc(token_, &closed);
    token_ = nullptr;
    ScopedHostHandle made(handleProcs_, closed);
    // Only on success does the caller's handle receive the closed descriptor; otherwise it is left
    // as it was.
    if (result == noErr)
        object.Slot() = made.Release();
    return Keep(result);
}
