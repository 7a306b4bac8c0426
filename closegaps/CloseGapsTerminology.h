// Close Gaps' scripting vocabulary (the event and one descriptor key per setting) and the one
// table its property list and terminology resources are built from.
// Read by the resource compiler (ids only) and by the code.
#pragma once

#include "framework/PluginResources.h"

#ifndef RC_INVOKED

#include <cstdint>

#include "hostapi/FourCC.h"
#include "hostapi/PluginInterface.h"

namespace closegaps {

constexpr uint32_t kEventID = hostapi::FourCC("ClGp");

constexpr uint32_t keyMaxGap = hostapi::FourCC("MxGp");
constexpr uint32_t keyLineLevel = hostapi::FourCC("LnLv");
constexpr uint32_t keyMinArea = hostapi::FourCC("MnAr");

using resources::FilterCaseInfo;
using resources::TerminologyParameter;

constexpr int16_t kModes[] = {plugInModeRGBColor, plugInModeCMYKColor};

// In the order the host is asked for the keys, which is also the order they are written.
constexpr TerminologyParameter kParameters[] = {
    // name                key           type         description                                          flags
    {"Maximum Gap",        keyMaxGap,    typeInteger, "Longest gap a closing stroke crosses, in pixels",   0},
    {"Line Level",         keyLineLevel, typeInteger, "Grey level below which a pixel is line",            0},
    {"Smallest Area",      keyMinArea,   typeInteger, "Smallest area a closing stroke may cut off, in pixels", 0},
};

// Cases 1-3: straight data; 4-5 (transparent layer): transparent pixels zapped to white on
// input, output masked by the old transparency; 6-7 (protected transparency): not filtered.
constexpr FilterCaseInfo kStraight{resources::kStraightData, resources::kStraightData, 0};
constexpr FilterCaseInfo kZapAndMask{resources::kWhiteZap, resources::kFillMask, 0};
constexpr FilterCaseInfo kCannot{resources::kCannotFilter, resources::kCannotFilter, 0};

constexpr resources::PluginDescription kPluginDescription = {
    hostapi::FourCC("8BFM"),                  // kind: a filter
    "Close Gaps v1.0",                        // name: menu name
    "Korvane",                                // catg: menu category
    4, 0,                                     // vers: interface 4.0
    "PluginMain",                             // 8664 or wx86: entry point of the code
    kEventID, kEventID,                       // hstm: class and event,
    KORVANE_AETE_RESOURCE_ID, "",             //       terminology resource, empty scope
    kModes, sizeof(kModes) / sizeof(kModes[0]), // mode: RGB and CMYK only
    "in (PSHOP_ImageMode, RGBMode, CMYKMode)", // enbl
    {kStraight, kStraight, kStraight, kZapAndMask, kZapAndMask, kCannot, kCannot}, // fici 1-7

    "Korvane", "plug-ins",                    // suite name, description
    kEventID,                                 // suite id (level 1, version 1)
    "Korvane Close Gaps", "Closes the gaps in line art before the fill.", // event name, description
    kEventID, kEventID,                       // event class, id
    typeNull,                                 // reply type (empty description, flags 0)
    typeImageReference, 0xB000,               // direct parameter: optional, single,
                                              //   enumerated, changes state
    kParameters, sizeof(kParameters) / sizeof(kParameters[0]),
};

} // namespace closegaps

#endif // RC_INVOKED
