// Scripting descriptors: the shared operations on the host's descriptor block that both
// filters build their settings transfer on. The host owns the block, its procedures and
// every descriptor handle; these helpers only keep its ownership rules in one place.
#pragma once

#include <cstddef>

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
