#include "SarvelFilter.h"

namespace {
constexpr const char* kProductName = "Sarvel";
constexpr const char* kVersionText = "v2.1 August 2019";
constexpr const char* kLegalNotice = "Copyright (c) the Korvane developers. All rights reserved.";
constexpr const char* kStoreAddress = "https://korvane.example/store";
constexpr const char* kHomeAddress = "https://korvane.example/";
} // namespace

CSarvelFilter::CSarvelFilter()
{
    productName = kProductName;
    versionText = kVersionText;
    legalNotice = kLegalNotice;
    storeAddress = kStoreAddress;
    homeAddress = kHomeAddress;
}

CSarvelFilter::~CSarvelFilter() = default;

OSErr CSarvelFilter::DoAbout() { return noErr; }

OSErr CSarvelFilter::DoParameters() { return noErr; }

OSErr CSarvelFilter::DoPrepare()
{
    filterRecord->bufferSpace = 0;
    filterRecord->maxSpace = 0;
    return noErr;
}

OSErr CSarvelFilter::DoStart()
{
    const OSErr requested = RequestWholeImage(true, true);
    ReleaseImage();
    return requested;
}
