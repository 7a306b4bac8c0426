// CSarvelFilter: the colour spreading filter.
#pragma once

#include "framework/PSFilter.h"

class CSarvelFilter : public CPSFilter {
public:
    CSarvelFilter();
    ~CSarvelFilter() override;

    OSErr DoAbout() override;
    OSErr DoParameters() override;
    OSErr DoPrepare() override;
    OSErr DoStart() override;
};
