// CTorvin: the multi flood-fill filter.
#pragma once

#include "framework/PSFilter.h"

class CTorvin : public CPSFilter {
public:
    CTorvin();
    ~CTorvin() override;

    OSErr DoAbout() override;
    OSErr DoParameters() override;
    OSErr DoPrepare() override;
    OSErr DoStart() override;
};
