// Scripting descriptors: the shared operations on the host's descriptor block that both
// filters build their settings transfer on. The host owns the block, its procedures and
// every descriptor handle; these helpers only keep its ownership rules in one place.
#pragma once

#include <cstddef>

#include "HandleServices.h"
#include "hostapi/PluginInterface.h"

// True when the block and both procedure tables are present, at version 0, with the full
// count of procedures and none of them missing. A version above 0 answers false and sets
// *newerInterface (when given); a negative version answers false and leaves it alone.
bool HostDescriptorsAvailable(const PIDescriptorParameters* descriptorParameters,
                              bool* newerInterface = nullptr);

// Closes a reader, then releases the block's descriptor and clears the field, so reading
// consumes the descriptor. Clears `reader`; returns the close procedure's result.
OSErr CloseDescriptorReader(PIDescriptorParameters* descriptorParameters,
                            const HandleProcs* handleProcs, PIReadDescriptor& reader);

// Releases any descriptor still in the block, closes the writer into a new descriptor,
// stores it in the block and marks the recording optional. Clears `writer`; returns 0.
OSErr CloseDescriptorWriter(PIDescriptorParameters* descriptorParameters,
                            const HandleProcs* handleProcs, PIWriteDescriptor& writer);

// Puts an object under `key`. On success the object handle is released and cleared; on
// failure the error is returned and the handle stays with the caller.
OSErr PutObjectKey(PIDescriptorParameters* descriptorParameters, const HandleProcs* handleProcs,
                   PIWriteDescriptor writer, DescriptorKeyID key, DescriptorClassID objectClass,
                   PIDescriptorHandle& object);

// A new handle holding the characters of `text` (at most 32767, no terminator); null when
// the handle cannot be created.
Handle TextHandleFromString(const HandleProcs* handleProcs, const char* text);

// Copies a text handle's characters into `buffer` (at most size - 1, then NUL). The first
// two bytes are cleared even when the handle is null or cannot be locked. The handle is
// not released.
void StringFromTextHandle(const HandleProcs* handleProcs, Handle text, char* buffer,
                          std::size_t size);

// True when the host wants the dialog shown for this run.
bool IsDialogRequested(const PIDescriptorParameters* descriptorParameters);

// A writer for the settings a filter hands back, or null when the host's descriptor
// services are incomplete or it gives none.
PIWriteDescriptor OpenDescriptorWriter(PIDescriptorParameters* descriptorParameters);

// Owns a descriptor reader: an early return or an exception closes it, and the first error
// the host reports while reading is kept for the caller.
class DescriptorReader {
public:
    // Reads the block's descriptor; closing consumes it (CloseDescriptorReader). Call only
    // when HostDescriptorsAvailable.
    DescriptorReader(PIDescriptorParameters* block, const HandleProcs* handleProcs,
                     DescriptorKeyID* keys);
    // Reads an object descriptor, which stays with the caller.
    DescriptorReader(PIDescriptorParameters* block, PIDescriptorHandle object,
                     DescriptorKeyID* keys);
    ~DescriptorReader() { Close(); }
    DescriptorReader(const DescriptorReader&) = delete;
    DescriptorReader& operator=(const DescriptorReader&) = delete;

    // False when the host gave no reader (nothing to read).
    bool IsOpen() const { return token_ != nullptr; }
    // The next key the host hands out; false when none is left.
    bool NextKey(DescriptorKeyID& key);
    // Each get answers the host's result.
    OSErr GetInteger(int32_t& value);
    OSErr GetBoolean(Boolean& value);
    OSErr GetText(Handle& text);
    OSErr GetObject(DescriptorClassID* objectClass, PIDescriptorHandle& object);
    // Closes the reader once; later calls do nothing. Answers the close procedure's result.
    OSErr Close();
    // The first non-zero result of this reader's procedures, close included.
    OSErr FirstError() const { return firstError_; }

private:
    OSErr Keep(OSErr result);

    PIDescriptorParameters* block_;
    const HandleProcs* handleProcs_;
    const ReadDescriptorProcs* procs_;
    PIReadDescriptor token_;
    bool consumesDescriptor_;
    OSErr firstError_ = noErr;
};

// Owns a descriptor writer: an early return or an exception closes it and releases what it
// wrote, and the first error the host reports while writing is kept for the caller.
class DescriptorWriter {
public:
    // Opens a writer when the host's descriptor services are complete (OpenDescriptorWriter).
    DescriptorWriter(PIDescriptorParameters* block, const HandleProcs* handleProcs);
    ~DescriptorWriter();
    DescriptorWriter(const DescriptorWriter&) = delete;
    DescriptorWriter& operator=(const DescriptorWriter&) = delete;

    bool IsOpen() const { return token_ != nullptr; }
    OSErr PutInteger(DescriptorKeyID key, int32_t value);
    OSErr PutBoolean(DescriptorKeyID key, bool value);
    // Puts a text handle made by TextHandleFromString and releases it again: the host keeps
    // a copy. memFullErr, with nothing put, when the handle cannot be made.
    OSErr PutText(DescriptorKeyID key, const char* text);
    // PutObjectKey: on success the object handle is released and cleared.
    OSErr PutObject(DescriptorKeyID key, DescriptorClassID objectClass, ScopedHostHandle& object);
    // Hands the descriptor to the host for recording (CloseDescriptorWriter).
    OSErr CloseIntoBlock();
    // Closes into an object descriptor for the caller; on failure the object is null.
    OSErr CloseIntoObject(ScopedHostHandle& object);
    OSErr FirstError() const { return firstError_; }

private:
    OSErr Keep(OSErr result);

    PIDescriptorParameters* block_;
    const HandleProcs* handleProcs_;
    PIWriteDescriptor token_;
    OSErr firstError_ = noErr;
};
