#include "Descriptors.h"

#include <cstring>

#include "HandleServices.h"

namespace {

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
    if (descriptorParameters->descriptor != nullptr) {
        DisposeHostHandle(handleProcs, descriptorParameters->descriptor);
        descriptorParameters->descriptor = nullptr;
    }
    PIDescriptorHandle recorded = nullptr;
    descriptorParameters->writeDescriptorProcs->closeWriteDescriptorProc(writer, &recorded);
    writer = nullptr;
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
    DisposeHostHandle(handleProcs, object);
    object = nullptr;
    return noErr;
}

Handle TextHandleFromString(const HandleProcs* handleProcs, const char* text)
{
    const std::size_t length = text != nullptr ? strnlen(text, kMaxTextLength) : 0;
    Handle handle = NewHostHandle(handleProcs, static_cast<int32_t>(length));
    if (handle == nullptr)
        return nullptr;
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
    buffer[0] = '\0';
    if (size > 1)
        buffer[1] = '\0';
    if (text == nullptr)
        return;
    const Ptr data = LockHostHandle(handleProcs, text);
    if (data != nullptr) {
        const int32_t handleSize = GetHostHandleSize(handleProcs, text);
        std::size_t count = handleSize > 0 ? static_cast<std::size_t>(handleSize) : 0;
        if (count > size - 1)
            count = size - 1;
        std::memcpy(buffer, data, count);
        buffer[count] = '\0';
    }
    UnlockHostHandle(handleProcs, text);
}

bool IsDialogRequested(const PIDescriptorParameters* descriptorParameters)
{
    return descriptorParameters != nullptr &&
           descriptorParameters->playInfo == plugInDialogDisplay;
}

PIWriteDescriptor OpenDescriptorWriter(PIDescriptorParameters* descriptorParameters)
{
    if (!HostDescriptorsAvailable(descriptorParameters))
        return nullptr;
    return descriptorParameters->writeDescriptorProcs->openWriteDescriptorProc();
}
