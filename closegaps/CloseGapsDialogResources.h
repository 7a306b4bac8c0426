// The main dialog's template id and control ids, for the resource compiler and the code.
#pragma once

#define CLOSEGAPS_DIALOG_ID 2111
#define CLOSEGAPS_OK_ID 1
#define CLOSEGAPS_CANCEL_ID 2
#define CLOSEGAPS_MAX_GAP_FIELD_ID 1001
#define CLOSEGAPS_LINE_LEVEL_FIELD_ID 1002
#define CLOSEGAPS_MIN_AREA_FIELD_ID 1003
#define CLOSEGAPS_PREVIEW_ID 1004
#define CLOSEGAPS_COUNT_ID 1005

#ifndef RC_INVOKED

constexpr int kCloseGapsDialogId = CLOSEGAPS_DIALOG_ID;
constexpr int kCloseGapsMaxGapFieldId = CLOSEGAPS_MAX_GAP_FIELD_ID;
constexpr int kCloseGapsLineLevelFieldId = CLOSEGAPS_LINE_LEVEL_FIELD_ID;
constexpr int kCloseGapsMinAreaFieldId = CLOSEGAPS_MIN_AREA_FIELD_ID;
constexpr int kCloseGapsPreviewId = CLOSEGAPS_PREVIEW_ID;
constexpr int kCloseGapsCountId = CLOSEGAPS_COUNT_ID;

#endif // RC_INVOKED
