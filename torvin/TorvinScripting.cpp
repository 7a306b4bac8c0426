// How Torvin's record travels between the filter and the host: the scripting descriptor
// (for recorded actions) and the parameter handle (between the steps of a run).
#include <cstring>

#include "Torvin.h"
#include "TorvinTerminology.h"
#include "framework/Descriptors.h"
#include "framework/HandleServices.h"

namespace {

// Puts one colour as an object of three integers plus the zero key. A colour whose object
// cannot be built or put is left out; the other keys are still written.
void PutColorObject(PIDescriptorParameters* block, const HandleProcs* handles,
                    DescriptorWriter& writer, DescriptorKeyID key, const RGBColor& colour)
{
    DescriptorWriter object(block, handles);
    if (!object.IsOpen())
        return;
    // Components go in as integers 0..65535 from the 16-bit fields; ReadColorObject reads them
    // back and cuts them to 16 bits.
    object.PutInteger(torvin::keyRed, colour.red);
    object.PutInteger(torvin::keyGreen, colour.green);
    object.PutInteger(torvin::keyBlue, colour.blue);
    object.PutInteger(0, 0);
    ScopedHostHandle objectHandle(handles);
    if (object.CloseIntoObject(objectHandle) != noErr || objectHandle.Get() == nullptr)
        return;
    writer.PutObject(key, torvin::classRGBColor, objectHandle);
}

} // namespace

// Overlays the descriptor's keys onto `record` in the order the reader yields them; keys not
// present keep their values. Returns true when no descriptor is available or the host asks for the
// dialog, and TakeRunParams then requires a valid record in the parameter handle, which replaces
// everything read here.
bool CTorvin::ReadScriptingParams(CTorvinParams& record)
{
    PIDescriptorParameters* block = filterRecord->descriptorParameters;
    if (!HostDescriptorsAvailable(block))
        return true;

    const HandleProcs* handles = HandleServices();
    // Writable: a host may mark the keys it handed out.
    DescriptorKeyID keys[] = {torvin::keyFlagColor,   torvin::keyFillColor, torvin::keyPaletteFile,
                              torvin::keyTolerance,   torvin::keyRandomColors,
                              torvin::keyMeasureArea, torvin::keyFlagAreas, torvin::keyJoinAreas,
                              torvin::keyFlagSize,    torvin::keyJoinSize,
                              torvin::keyPaintGreyPixels, 0};
    // The list is ended by its 0 entry, as the colour reader's list is.
    DescriptorReader reader(block, handles, keys);
    // An unreadable descriptor leaves `record` as it was and still answers by the dialog request.
    if (!reader.IsOpen())
        return IsDialogRequested(block);

    // A failed get leaves the value the field had.
    const auto readFlag = [&](uint8_t& field) {
        // The field's current value is the fallback, so on a failed get 0 stays false and any
        // non-zero byte stays true.
        Boolean value = field != 0;
        reader.GetBoolean(value);
        field = value ? 1 : 0;
    };
    // Values arrive as signed 32-bit integers; each caller casts to its field's type.
    const auto readInteger = [&](int32_t previous) {
        int32_t value = previous;
        reader.GetInteger(value);
        return value;
    };

    DescriptorKeyID key = 0;
    while (reader.NextKey(key)) {
        switch (key) {
        case torvin::keyFlagColor:
            record.flagColor = ReadColorObject(reader, record.flagColor);
            break;
        case torvin::keyFillColor:
            record.fillColor = ReadColorObject(reader, record.fillColor);
            break;
        case torvin::keyPaletteFile: {
            ScopedHostHandle text(handles);
            reader.GetText(text.Slot());
            // A missing text keeps the previous path; the buffer size is passed to bound the copy.
            if (text.Get() != nullptr)
                StringFromTextHandle(handles, text.Get(), record.paletteFile, sizeof(record.paletteFile));
            break;
        }
        case torvin::keyTolerance:
            // Cut to 16 bits: 70000 becomes 4464, which IsWithinLimits later rejects as above 100.
            record.tolerance = uint16_t(readInteger(record.tolerance));
            break;
        case torvin::keyRandomColors:
            readFlag(record.randomColors);
            break;
        case torvin::keyMeasureArea:
            readFlag(record.measureArea);
            break;
        case torvin::keyFlagAreas:
            readFlag(record.flagAreas);
            break;
        case torvin::keyJoinAreas:
            readFlag(record.joinAreas);
            break;
        case torvin::keyFlagSize:
            // A negative integer wraps: -1 becomes 4294967295 and fails the 1000 limit at start.
            record.flagSize = uint32_t(readInteger(int32_t(record.flagSize)));
            break;
        case torvin::keyJoinSize:
            record.joinSize = uint32_t(readInteger(int32_t(record.joinSize)));
            break;
        case torvin::keyPaintGreyPixels:
            readFlag(record.paintGreyPixels);
            break;
        default:
            break;
        }
    }
    reader.Close();
    return IsDialogRequested(block);
}

RGBColor CTorvin::ReadColorObject(DescriptorReader& reader, const RGBColor& previous)
{
    PIDescriptorParameters* block = filterRecord->descriptorParameters;
    // Declared before the object's reader, so that the reader is closed first.
    ScopedHostHandle object(HandleServices());
    DescriptorClassID objectClass = 0;
    reader.GetObject(&objectClass, object.Slot());
    if (object.Get() == nullptr)
        return previous;

    DescriptorKeyID keys[] = {torvin::keyRed, torvin::keyGreen, torvin::keyBlue, 0};
    DescriptorReader components(block, object.Get(), keys);
    if (!components.IsOpen())
        return previous;
    // Starts from black, not from `previous`: a component missing from the object reads as 0, so
    // an object holding only red 65535 gives {65535, 0, 0}.
    RGBColor colour{0, 0, 0};
    DescriptorKeyID key = 0;
    while (components.NextKey(key)) {
        uint16_t* component = key == torvin::keyRed     ? &colour.red
                              : key == torvin::keyGreen ? &colour.green
                              : key == torvin::keyBlue  ? &colour.blue
                                                        : nullptr;
        // Keys other than the three components are passed over.
        if (component == nullptr)
            continue;
        int32_t value = *component;
        // A failed get keeps what the component already held.
        components.GetInteger(value);
        *component = uint16_t(value);
    }
    return colour;
}

void CTorvin::WriteScriptingParams(const CTorvinParams& record)
{
    PIDescriptorParameters* block = filterRecord->descriptorParameters;
    const HandleProcs* handles = HandleServices();
    DescriptorWriter writer(block, handles);
    if (!writer.IsOpen())
        return;

    PutColorObject(block, handles, writer, torvin::keyFillColor, record.fillColor);
    PutColorObject(block, handles, writer, torvin::keyFlagColor, record.flagColor);

    // The path field may come from an untrusted handle without its NUL.
    char path[kPaletteFileSize + 1] = {};
    // All 256 bytes are copied and the 257th stays zero, so PutText always gets a terminated
    // string.
    std::memcpy(path, record.paletteFile, kPaletteFileSize);
    writer.PutText(torvin::keyPaletteFile, path);

    writer.PutInteger(torvin::keyTolerance, record.tolerance);
    writer.PutBoolean(torvin::keyRandomColors, record.randomColors != 0);
    writer.PutBoolean(torvin::keyMeasureArea, record.measureArea != 0);
    writer.PutBoolean(torvin::keyFlagAreas, record.flagAreas != 0);
    writer.PutBoolean(torvin::keyJoinAreas, record.joinAreas != 0);
    // Sizes go out as signed 32-bit, so a flagSize of 4294967295 is written as -1, the value
    // ReadScriptingParams turns back into 4294967295.
    writer.PutInteger(torvin::keyFlagSize, int32_t(record.flagSize));
    writer.PutInteger(torvin::keyJoinSize, int32_t(record.joinSize));
    writer.PutBoolean(torvin::keyPaintGreyPixels, record.paintGreyPixels != 0);

    writer.CloseIntoBlock();
}

bool CTorvin::LoadParamsFromHandle(CTorvinParams& record)
{
    const Handle parameters = filterRecord->parameters;
    if (parameters == nullptr)
        return false;
    const HandleProcs* handles = HandleServices();

    // A handle too short to hold a record is treated like a foreign one, never read past.
    bool isRead = false;
    _STorvinParams stored{};
    if (GetHostHandleSize(handles, parameters) >= int32_t(kTorvinParamsSize)) {
        const HostHandleLock lock(handles, parameters);
        if (lock.Data() != nullptr) {
            std::memcpy(&stored, lock.Data(), kTorvinParamsSize);
            isRead = true;
        }
    }
    if (isRead) {
        // The copied path is terminated even when the handle's 256 bytes held no NUL.
        stored.paletteFile[kPaletteFileSize - 1] = '\0';
        // CopyTo leaves the byte at offset 6 and the gaps of `record` as they were; only signature
        // and version decide validity.
        stored.CopyTo(record);
        if (record.IsValid())
            return true;
    }
    // A foreign, short or unlockable handle leaves the defaults and reports false.
    record.SetDefaults();
    return false;
}

void CTorvin::StoreParamsToHandle(const CTorvinParams& record)
{
    // Byte 6 and the gaps keep what the handle held.
    StoreParamBlock(filterRecord, HandleServices(), int32_t(kTorvinParamsSize), [&](uint8_t* data) {
        _STorvinParams stored;
        // The handle's current 300 bytes are read into a record, only its fields are overwritten
        // by CopyTo, and the whole block is written back.
        std::memcpy(&stored, data, kTorvinParamsSize);
        record.CopyTo(stored);
        std::memcpy(data, &stored, kTorvinParamsSize);
    });
}

OSErr CTorvin::TakeRunParams(CTorvinParams& record)
{
    // Defaults first, then descriptor keys over them, then, when ReadScriptingParams returns true,
    // the handle's record over everything; a missing or invalid handle record then fails the run
    // with filterBadParameters.
    record.SetDefaults();
    if (ReadScriptingParams(record) && !LoadParamsFromHandle(record))
        return filterBadParameters;
    // Limits are checked only after every source has been applied, so a join size of 1500 from any
    // source fails here.
    return IsWithinLimits(record) ? noErr : filterBadParameters;
}

void CTorvin::WriteBackParams(const CTorvinParams& record)
{
    // The descriptor first, then the handle, both from the same record.
    WriteScriptingParams(record);
    StoreParamsToHandle(record);
}
