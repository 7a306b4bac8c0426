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
                    PIWriteDescriptor writer, DescriptorKeyID key, const RGBColor& colour)
{
    const WriteDescriptorProcs* procs = block->writeDescriptorProcs;
    PIWriteDescriptor object = procs->openWriteDescriptorProc();
    if (object == nullptr)
        return;
    procs->putIntegerProc(object, torvin::keyRed, colour.red);
    procs->putIntegerProc(object, torvin::keyGreen, colour.green);
    procs->putIntegerProc(object, torvin::keyBlue, colour.blue);
    procs->putIntegerProc(object, 0, 0);
    PIDescriptorHandle objectHandle = nullptr;
    if (procs->closeWriteDescriptorProc(object, &objectHandle) != noErr || objectHandle == nullptr)
        return;
    if (PutObjectKey(block, handles, writer, key, torvin::classRGBColor, objectHandle) != noErr)
        DisposeHostHandle(handles, objectHandle);
}

} // namespace

bool CTorvin::ReadScriptingParams(CTorvinParams& record)
{
    PIDescriptorParameters* block = filterRecord->descriptorParameters;
    if (!HostDescriptorsAvailable(block))
        return true;

    const ReadDescriptorProcs* procs = block->readDescriptorProcs;
    // Writable: a host may mark the keys it handed out.
    DescriptorKeyID keys[] = {torvin::keyFlagColor,   torvin::keyFillColor, torvin::keyPaletteFile,
                              torvin::keyTolerance,   torvin::keyRandomColors,
                              torvin::keyMeasureArea, torvin::keyFlagAreas, torvin::keyJoinAreas,
                              torvin::keyFlagSize,    torvin::keyJoinSize,
                              torvin::keyPaintGreyPixels, 0};
    PIReadDescriptor reader = procs->openReadDescriptorProc(block->descriptor, keys);
    if (reader == nullptr)
        return IsDialogRequested(block);

    const HandleProcs* handles = HandleServices();
    // A failed get leaves the value the field had.
    const auto readFlag = [&](uint8_t& field) {
        Boolean value = field != 0;
        procs->getBooleanProc(reader, &value);
        field = value ? 1 : 0;
    };
    const auto readInteger = [&](int32_t previous) {
        int32_t value = previous;
        procs->getIntegerProc(reader, &value);
        return value;
    };

    DescriptorKeyID key = 0;
    DescriptorTypeID type = 0;
    int32_t flags = 0;
    while (procs->getKeyProc(reader, &key, &type, &flags)) {
        switch (key) {
        case torvin::keyFlagColor:
            record.flagColor = ReadColorObject(reader, record.flagColor);
            break;
        case torvin::keyFillColor:
            record.fillColor = ReadColorObject(reader, record.fillColor);
            break;
        case torvin::keyPaletteFile: {
            Handle text = nullptr;
            procs->getTextProc(reader, &text);
            if (text != nullptr) {
                StringFromTextHandle(handles, text, record.paletteFile, sizeof(record.paletteFile));
                DisposeHostHandle(handles, text);
            }
            break;
        }
        case torvin::keyTolerance:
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
    CloseDescriptorReader(block, handles, reader);
    return IsDialogRequested(block);
}

RGBColor CTorvin::ReadColorObject(PIReadDescriptor reader, const RGBColor& previous)
{
    const ReadDescriptorProcs* procs = filterRecord->descriptorParameters->readDescriptorProcs;
    const HandleProcs* handles = HandleServices();

    DescriptorClassID objectClass = 0;
    PIDescriptorHandle object = nullptr;
    procs->getObjectProc(reader, &objectClass, &object);
    if (object == nullptr)
        return previous;

    DescriptorKeyID keys[] = {torvin::keyRed, torvin::keyGreen, torvin::keyBlue, 0};
    PIReadDescriptor components = procs->openReadDescriptorProc(object, keys);
    if (components == nullptr) {
        DisposeHostHandle(handles, object);
        return previous;
    }
    RGBColor colour{0, 0, 0};
    DescriptorKeyID key = 0;
    DescriptorTypeID type = 0;
    int32_t flags = 0;
    while (procs->getKeyProc(components, &key, &type, &flags)) {
        uint16_t* component = key == torvin::keyRed     ? &colour.red
                              : key == torvin::keyGreen ? &colour.green
                              : key == torvin::keyBlue  ? &colour.blue
                                                        : nullptr;
        if (component == nullptr)
            continue;
        int32_t value = *component;
        procs->getIntegerProc(components, &value);
        *component = uint16_t(value);
    }
    procs->closeReadDescriptorProc(components);
    DisposeHostHandle(handles, object);
    return colour;
}

void CTorvin::WriteScriptingParams(const CTorvinParams& record)
{
    PIDescriptorParameters* block = filterRecord->descriptorParameters;
    PIWriteDescriptor writer = OpenDescriptorWriter(block);
    if (writer == nullptr)
        return;
    const WriteDescriptorProcs* procs = block->writeDescriptorProcs;
    const HandleProcs* handles = HandleServices();

    PutColorObject(block, handles, writer, torvin::keyFillColor, record.fillColor);
    PutColorObject(block, handles, writer, torvin::keyFlagColor, record.flagColor);

    // The path field may come from an untrusted handle without its NUL.
    char path[kPaletteFileSize + 1] = {};
    std::memcpy(path, record.paletteFile, kPaletteFileSize);
    // The host copies the text, as it copies objects; keeping the handle would leak it.
    if (Handle text = TextHandleFromString(handles, path)) {
        procs->putTextProc(writer, torvin::keyPaletteFile, text);
        DisposeHostHandle(handles, text);
    }

    procs->putIntegerProc(writer, torvin::keyTolerance, record.tolerance);
    procs->putBooleanProc(writer, torvin::keyRandomColors, record.randomColors != 0);
    procs->putBooleanProc(writer, torvin::keyMeasureArea, record.measureArea != 0);
    procs->putBooleanProc(writer, torvin::keyFlagAreas, record.flagAreas != 0);
    procs->putBooleanProc(writer, torvin::keyJoinAreas, record.joinAreas != 0);
    procs->putIntegerProc(writer, torvin::keyFlagSize, int32_t(record.flagSize));
    procs->putIntegerProc(writer, torvin::keyJoinSize, int32_t(record.joinSize));
    procs->putBooleanProc(writer, torvin::keyPaintGreyPixels, record.paintGreyPixels != 0);

    CloseDescriptorWriter(block, handles, writer);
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
        if (const Ptr data = LockHostHandle(handles, parameters)) {
            std::memcpy(&stored, data, kTorvinParamsSize);
            isRead = true;
        }
        UnlockHostHandle(handles, parameters);
    }
    if (isRead) {
        stored.paletteFile[kPaletteFileSize - 1] = '\0';
        stored.CopyTo(record);
        if (record.IsValid())
            return true;
    }
    record.SetDefaults();
    return false;
}

void CTorvin::StoreParamsToHandle(const CTorvinParams& record)
{
    const HandleProcs* handles = HandleServices();
    Handle parameters = filterRecord->parameters;
    if (parameters == nullptr) {
        parameters = NewHostHandle(handles, int32_t(kTorvinParamsSize));
        filterRecord->parameters = parameters;
    } else if (GetHostHandleSize(handles, parameters) != int32_t(kTorvinParamsSize)) {
        // A handle that cannot be brought to the record's size is left alone rather than
        // written past its end.
        if (!HostHandlesAvailable(handles) ||
            handles->setSizeProc(parameters, int32_t(kTorvinParamsSize)) != noErr ||
            GetHostHandleSize(handles, parameters) != int32_t(kTorvinParamsSize))
            return;
    }
    if (parameters == nullptr)
        return;
    if (const Ptr data = LockHostHandle(handles, parameters)) {
        // Byte 6 and the gaps keep what the handle held.
        _STorvinParams stored;
        std::memcpy(&stored, data, kTorvinParamsSize);
        record.CopyTo(stored);
        std::memcpy(data, &stored, kTorvinParamsSize);
    }
    UnlockHostHandle(handles, parameters);
}

OSErr CTorvin::TakeRunParams(CTorvinParams& record)
{
    record.SetDefaults();
    if (ReadScriptingParams(record) && !LoadParamsFromHandle(record))
        return filterBadParameters;
    return IsWithinLimits(record) ? noErr : filterBadParameters;
}

void CTorvin::WriteBackParams(const CTorvinParams& record)
{
    WriteScriptingParams(record);
    StoreParamsToHandle(record);
}
