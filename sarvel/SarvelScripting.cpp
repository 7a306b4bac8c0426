// The settings of CSarvelFilter in the host's scripting descriptors: read before a run,
// handed back after it so that a recording host can repeat the run.
#include "SarvelFilter.h"

#include "SarvelTerminology.h"
#include "framework/Descriptors.h"

using sarvel::keyMaxDepth;
using sarvel::keyPaintRemainderWhite;

bool CSarvelFilter::ReadScriptingParams()
{
    PIDescriptorParameters* block = filterRecord->descriptorParameters;
    if (!HostDescriptorsAvailable(block))
        return true;

    const ReadDescriptorProcs* procs = block->readDescriptorProcs;
    DescriptorKeyID keys[] = {keyMaxDepth, keyPaintRemainderWhite, 0};
    PIReadDescriptor reader = procs->openReadDescriptorProc(block->descriptor, keys);
    if (reader != nullptr) {
        DescriptorKeyID key = 0;
        DescriptorTypeID type = 0;
        int32_t flags = 0;
        while (procs->getKeyProc(reader, &key, &type, &flags)) {
            // A value the host fails to hand over leaves the setting as it was.
            if (key == keyMaxDepth) {
                // The depth field is 16 bits wide: keep the low half, as stored.
                int32_t depth = 0;
                if (procs->getIntegerProc(reader, &depth) == noErr)
                    params.maxDepth = int16_t(uint16_t(uint32_t(depth) & 0xFFFFu));
            } else if (key == keyPaintRemainderWhite) {
                Boolean isWhite = 0;
                if (procs->getBooleanProc(reader, &isWhite) == noErr)
                    params.paintRemainder = isWhite ? kPaintRemainderWhite : kPaintRemainderBlack;
            }
        }
        CloseDescriptorReader(block, HandleServices(), reader);
    }
    return IsDialogRequested(block);
}

void CSarvelFilter::WriteScriptingParams()
{
    PIDescriptorParameters* block = filterRecord->descriptorParameters;
    PIWriteDescriptor writer = OpenDescriptorWriter(block);
    if (writer == nullptr)
        return;
    const WriteDescriptorProcs* procs = block->writeDescriptorProcs;
    procs->putBooleanProc(writer, keyPaintRemainderWhite,
                          params.PaintsRemainderWhite() ? Boolean(1) : Boolean(0));
    procs->putIntegerProc(writer, keyMaxDepth, int32_t(uint16_t(params.maxDepth)));
    CloseDescriptorWriter(block, HandleServices(), writer);
}
