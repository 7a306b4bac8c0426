// A filter module that only shows the framework's About box, with texts as long as the box
// can take and longer.
#include <new>

#include "LongTexts.h"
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
};

} // namespace

CPSFilter* NewFilterObject() { return new (std::nothrow) CLongTextsFilter; }
