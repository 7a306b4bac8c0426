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

    DescriptorKeyID keys[] = {keyMaxDepth, keyPaintRemainderWhite, 0};
    DescriptorReader reader(block, HandleServices(), keys);
    DescriptorKeyID key = 0;
    while (reader.NextKey(key)) {
        // A value the host fails to hand over leaves the setting as it was.
        if (key == keyMaxDepth) {
            // The depth field is 16 bits wide: keep the low half, as stored.
            int32_t depth = 0;
            if (reader.GetInteger(depth) == noErr)
                params.maxDepth = int16_t(uint16_t(uint32_t(depth) & 0xFFFFu));
        } else if (key == keyPaintRemainderWhite) {
            Boolean isWhite = 0;
            if (reader.GetBoolean(isWhite) == noErr)
                params.paintRemainder = isWhite ? kPaintRemainderWhite : kPaintRemainderBlack;
        }
    }
    reader.Close();
    return IsDialogRequested(block);
}

void CSarvelFilter::WriteScriptingParams()
{
    DescriptorWriter writer(filterRecord->descriptorParameters, HandleServices());
    if (!writer.IsOpen())
        return;
    writer.PutBoolean(keyPaintRemainderWhite, params.PaintsRemainderWhite());
    writer.PutInteger(keyMaxDepth, int32_t(uint16_t(params.maxDepth)));
    writer.CloseIntoBlock();
}
