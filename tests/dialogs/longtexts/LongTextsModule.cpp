// A filter module that only shows the framework's About box, with texts as long as the box
// can take and longer.
#include <new>

#include "LongTexts.h"
#include "framework/AboutBox.h"
#include "framework/PSFilter.h"
#include "framework/PluginEntry.h"

namespace {

class CLongTextsFilter : public CPSFilter {
public:
    CLongTextsFilter()
    {
        productName = kLongProductName;
        versionText = kLongVersionText;
        legalNotice = kLongLegalNotice;
    }
    OSErr DoAbout() override
    {
        ShowAboutBox();
        return noErr;
    }
};

} // namespace

CPSFilter* NewFilterObject() { return new (std::nothrow) CLongTextsFilter; }
