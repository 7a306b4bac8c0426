// Sarvel's scripting vocabulary (the event and its two descriptor keys) and the one table
// its property list and terminology resources are built from.
// Read by the resource compiler (ids only) and by the code.
#pragma once

#include "framework/PluginResources.h"

#ifndef RC_INVOKED

#include <cstdint>

#include "hostapi/FourCC.h"
#include "hostapi/PluginInterface.h"

namespace sarvel {

constexpr uint32_t kEventID = hostapi::FourCC("SrVl");

constexpr uint32_t keyMaxDepth = hostapi::FourCC("MxLv");
constexpr uint32_t keyPaintRemainderWhite = hostapi::FourCC("SkCo");

using resources::FilterCaseInfo;
using resources::TerminologyParameter;

constexpr int16_t kModes[] = {plugInModeRGBColor, plugInModeCMYKColor};

constexpr TerminologyParameter kParameters[] = {
    // name                    key                     type         description                           flags
    {"Maximum Depth",          keyMaxDepth,            typeInteger, "Maximum paint depth level",          0},
    {"Paint Remainder White",  keyPaintRemainderWhite, typeBoolean, "Paint remaining black pixels white", 0},
};

// Cases 1-3: straight data; 4-5 (transparent layer): transparent pixels zapped to white on
// input, output masked by the old transparency; 6-7 (protected transparency): not filtered.
constexpr FilterCaseInfo kStraight{resources::kStraightData, resources::kStraightData, 0};
constexpr FilterCaseInfo kZapAndMask{resources::kWhiteZap, resources::kFillMask, 0};
constexpr FilterCaseInfo kCannot{resources::kCannotFilter, resources::kCannotFilter, 0};

constexpr resources::PluginDescription kPluginDescription = {
    hostapi::FourCC("8BFM"),                  // kind: a filter
    "Sarvel v2.1",                            // name: menu name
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
    "Korvane Sarvel", "A flatting filter.",   // event name, description
    kEventID, kEventID,                       // event class, id
    typeNull,                                 // reply type (empty description, flags 0)
    typeImageReference, 0xB000,               // direct parameter: optional, single,
                                              //   enumerated, changes state
    kParameters, sizeof(kParameters) / sizeof(kParameters[0]),
};

} // namespace sarvel

#endif // RC_INVOKED
