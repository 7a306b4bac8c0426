// Torvin's scripting vocabulary (the event, the descriptor keys, the colour object) and
// the one table its property list and terminology resources are built from.
// Read by the resource compiler (ids only) and by the code.
#pragma once

#include "framework/PluginResources.h"

#ifndef RC_INVOKED

#include <cstdint>

#include "hostapi/FourCC.h"
#include "hostapi/PluginInterface.h"

namespace torvin {

constexpr uint32_t kEventID = hostapi::FourCC("TrVn");

constexpr uint32_t keyFlagColor = hostapi::FourCC("Clr ");
constexpr uint32_t keyFillColor = hostapi::FourCC("BckC");
constexpr uint32_t keyPaletteFile = hostapi::FourCC("PltF");
constexpr uint32_t keyTolerance = hostapi::FourCC("Tlrn");
constexpr uint32_t keyRandomColors = hostapi::FourCC("RanD");
constexpr uint32_t keyMeasureArea = hostapi::FourCC("Ar  ");
constexpr uint32_t keyFlagAreas = hostapi::FourCC("FlaG");
constexpr uint32_t keyJoinAreas = hostapi::FourCC("JoiN");
constexpr uint32_t keyFlagSize = hostapi::FourCC("FlgS");
constexpr uint32_t keyJoinSize = hostapi::FourCC("JinS");
constexpr uint32_t keyPaintGreyPixels = hostapi::FourCC("PaAp");

// A colour travels as an object of this class holding one integer per component.
constexpr uint32_t classRGBColor = hostapi::FourCC("RGBC");
constexpr uint32_t keyRed = hostapi::FourCC("Rd  ");
constexpr uint32_t keyGreen = hostapi::FourCC("Grn ");
constexpr uint32_t keyBlue = hostapi::FourCC("Bl  ");

// Declared terminology types; the descriptor carries colours as objects and the path as text.
constexpr uint32_t typeColor = hostapi::FourCC("Clr ");
constexpr uint32_t typePath = hostapi::FourCC("Pth ");

using resources::FilterCaseInfo;
using resources::TerminologyParameter;

constexpr int16_t kModes[] = {plugInModeRGBColor, plugInModeCMYKColor};

// Terminology parameters, in the order the descriptor is read and written.
constexpr TerminologyParameter kParameters[] = {
    // name              key                 declared type  description          flags
    {"flagcolor",        keyFlagColor,       typeColor,     "flag color",        0},
    {"fillcolor",        keyFillColor,       typeColor,     "fill color",        0},
    {"palette",          keyPaletteFile,     typePath,      "fill palette file", 0},
    {"tolerance",        keyTolerance,       typeInteger,   "fill tolerance",    0},
    {"randomcolors",     keyRandomColors,    typeBoolean,   "random colors",     0},
    {"measurearea",      keyMeasureArea,     typeBoolean,   "measure area",      0},
    {"flagareas",        keyFlagAreas,       typeBoolean,   "flag areas",        0},
    {"joinareas",        keyJoinAreas,       typeBoolean,   "join areas",        0},
    {"flagsize",         keyFlagSize,        typeInteger,   "flag size",         0},
    {"joinsize",         keyJoinSize,        typeInteger,   "join size",         0},
    {"paintgreypixels",  keyPaintGreyPixels, typeBoolean,   "paint grey pixels", 0},
};

// Straight data in and out for every case; the host need not copy source to destination.
constexpr FilterCaseInfo kStraightNoCopy{resources::kStraightData, resources::kStraightData,
                                         resources::kDontCopySource};

constexpr resources::PluginDescription kPluginDescription = {
    hostapi::FourCC("8BFM"),                  // kind: a filter
    "Torvin v2.2",                            // name: menu name
    "Korvane",                                // catg: menu category
    4, 0,                                     // vers: interface 4.0
    "PluginMain",                             // 8664 or wx86: entry point of the code
    kEventID, kEventID,                       // hstm: class and event,
    KORVANE_AETE_RESOURCE_ID, "",             //       terminology resource, empty scope
    kModes, sizeof(kModes) / sizeof(kModes[0]), // mode: RGB and CMYK only
    "in (PSHOP_ImageMode, RGBMode, CMYKMode)", // enbl
    {kStraightNoCopy, kStraightNoCopy, kStraightNoCopy, kStraightNoCopy, // fici: cases 1-7
     kStraightNoCopy, kStraightNoCopy, kStraightNoCopy},

    "Korvane", "plug-ins",                    // suite name, description
    kEventID,                                 // suite id (level 1, version 1)
    "Korvane Torvin", "torvin plugin",        // event name, description
    kEventID, kEventID,                       // event class, id
    typeNull,                                 // reply type (empty description, flags 0)
    typeImageReference, 0xB000,               // direct parameter: optional, single,
                                              //   enumerated, changes state
    kParameters, sizeof(kParameters) / sizeof(kParameters[0]),
};

} // namespace torvin

#endif // RC_INVOKED
