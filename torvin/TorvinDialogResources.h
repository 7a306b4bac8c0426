// The main dialog's template and control ids, for the resource compiler and the code alike.
#pragma once

#define TORVIN_DIALOG_ID 7

#define TORVIN_ANTI_ALIAS_BOX 1000    // "Fiix Anti-aliasing": paintGreyPixels
#define TORVIN_FLAG_SWATCH 1001       // flagColor
#define TORVIN_JOIN_BOX 1002          // joinAreas
#define TORVIN_FLAG_BOX 1003          // flagAreas
#define TORVIN_TOLERANCE_FIELD 1005   // tolerance
#define TORVIN_JOIN_SIZE_FIELD 1006   // joinSize
#define TORVIN_FLAG_SIZE_FIELD 1007   // flagSize
#define TORVIN_FILL_SWATCH 1008       // fillColor
#define TORVIN_PIXEL_COUNT_RADIO 1009 // measureArea = 1
#define TORVIN_HEIGHT_WIDTH_RADIO 1010 // measureArea = 0
#define TORVIN_PALETTE_BOX 1013       // "Random Colors" or a swatch file
#define TORVIN_VERSION_TEXT 1014      // product name and version

#ifndef RC_INVOKED

namespace torvin {

constexpr int kDialogId = TORVIN_DIALOG_ID;
constexpr int kAntiAliasBox = TORVIN_ANTI_ALIAS_BOX;
constexpr int kFlagSwatch = TORVIN_FLAG_SWATCH;
constexpr int kJoinBox = TORVIN_JOIN_BOX;
constexpr int kFlagBox = TORVIN_FLAG_BOX;
constexpr int kToleranceField = TORVIN_TOLERANCE_FIELD;
constexpr int kJoinSizeField = TORVIN_JOIN_SIZE_FIELD;
constexpr int kFlagSizeField = TORVIN_FLAG_SIZE_FIELD;
constexpr int kFillSwatch = TORVIN_FILL_SWATCH;
constexpr int kPixelCountRadio = TORVIN_PIXEL_COUNT_RADIO;
constexpr int kHeightWidthRadio = TORVIN_HEIGHT_WIDTH_RADIO;
constexpr int kPaletteBox = TORVIN_PALETTE_BOX;
constexpr int kVersionText = TORVIN_VERSION_TEXT;

} // namespace torvin

#endif // RC_INVOKED
