// The About box's template and the maker's texts it shows, for the resource compiler and
// the code alike. Both modules carry the same template and name the same maker.
#pragma once

#define KORVANE_ABOUT_DIALOG_ID 2101
#define KORVANE_ABOUT_OK_ID 1
#define KORVANE_ABOUT_WEB_BUTTON_ID 1001
#define KORVANE_ABOUT_PRODUCT_ID 1002
#define KORVANE_ABOUT_VERSION_ID 1003
#define KORVANE_ABOUT_NOTICE_ID 1004

// The web button's label: the maker's web site, short enough for the 62-unit button.
#define KORVANE_MAKER_WEB_LABEL "korvane.studio"

#ifndef RC_INVOKED

#include <cstdint>

constexpr int16_t kAboutDialogId = KORVANE_ABOUT_DIALOG_ID;
constexpr int kAboutWebButtonId = KORVANE_ABOUT_WEB_BUTTON_ID;
constexpr int kAboutProductId = KORVANE_ABOUT_PRODUCT_ID;
constexpr int kAboutVersionId = KORVANE_ABOUT_VERSION_ID;
constexpr int kAboutNoticeId = KORVANE_ABOUT_NOTICE_ID;

constexpr const char* kMakerHomeAddress = "https://korvane.studio/";
constexpr const char* kMakerStoreAddress = "https://korvane.studio/store/";
// UTF-8, as every product text.
constexpr const char* kMakerLegalNotice =
    "Copyright \xC2\xA9 2019-2020 Korvane Studio. All rights reserved.";

#endif // RC_INVOKED
