#include "Torvin.h"

#include "colour/Palette.h"

namespace {
constexpr const char* kProductName = "Torvin";
constexpr const char* kVersionText = "v2.2 August 2020";
constexpr const char* kLegalNotice = "Copyright (c) the Korvane developers. All rights reserved.";
constexpr const char* kStoreAddress = "https://korvane.example/store";
constexpr const char* kHomeAddress = "https://korvane.example/";
} // namespace

CTorvin::CTorvin()
{
    productName = kProductName;
    versionText = kVersionText;
    legalNotice = kLegalNotice;
    storeAddress = kStoreAddress;
    homeAddress = kHomeAddress;
}

CTorvin::~CTorvin() = default;

OSErr CTorvin::DoAbout() { return noErr; }

OSErr CTorvin::DoParameters() { return noErr; }

OSErr CTorvin::DoPrepare()
{
    filterRecord->bufferSpace = 0;
    filterRecord->maxSpace = 0;
    return noErr;
}

OSErr CTorvin::DoStart()
{
    CTorvinParams record;
    const OSErr taken = TakeRunParams(record);
    if (taken != noErr)
        return taken;
    const OSErr requested = RequestWholeImage(false, true);
    ReleaseImage();
    WriteBackParams(record);
    return requested;
}
