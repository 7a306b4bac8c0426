// The main dialog's template id and control ids, for the resource compiler and the code.
#pragma once

#define SARVEL_DIALOG_ID 2109
#define SARVEL_OK_ID 1
#define SARVEL_CANCEL_ID 2
#define SARVEL_WHITE_BOX_ID 1000
#define SARVEL_DEPTH_FIELD_ID 1001
#define SARVEL_DEPTH_SLIDER_ID 1002

#ifndef RC_INVOKED

constexpr int kSarvelDialogId = SARVEL_DIALOG_ID;
constexpr int kSarvelWhiteBoxId = SARVEL_WHITE_BOX_ID;
constexpr int kSarvelDepthFieldId = SARVEL_DEPTH_FIELD_ID;
constexpr int kSarvelDepthSliderId = SARVEL_DEPTH_SLIDER_ID;

#endif // RC_INVOKED
