// Without windows, the texts the About box would show go to standard output, one a line.
#include "framework/AboutBox.h"

#include <cstdio>

#include "framework/PSFilter.h"
#include "framework/PluginEntry.h"

void ShowAboutBox()
{
    const CPSFilter* filter = CurrentFilter();
    if (filter == nullptr)
        return;
    for (const char* text : {filter->productName, filter->versionText, filter->legalNotice,
                             filter->homeAddress})
        std::printf("%s\n", text != nullptr ? text : "");
    std::fflush(stdout);
}
