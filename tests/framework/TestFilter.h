// A filter whose steps do what a test asks, for driving PluginMain directly.
#pragma once

#include <functional>

#include "framework/PSFilter.h"

// One gScript is shared by every TestFilter. A test sets onStep to decide each step's result and
// reads the counts to see how many filters were made and destroyed.
struct TestFilterScript {
    std::function<OSErr(CPSFilter&, int16_t selector)> onStep;
    bool createsNull = false;
    int created = 0;
    int destroyed = 0;
};

extern TestFilterScript gScript;

class TestFilter : public CPSFilter {
public:
    TestFilter() { ++gScript.created; }
    ~TestFilter() override { ++gScript.destroyed; }
    OSErr DoAbout() override { return Step(filterSelectorAbout); }
    OSErr DoParameters() override { return Step(filterSelectorParameters); }
    OSErr DoPrepare() override { return Step(filterSelectorPrepare); }
    OSErr DoStart() override { return Step(filterSelectorStart); }

private:
    // With no onStep set, every step succeeds with noErr.
    OSErr Step(int16_t selector) { return gScript.onStep ? gScript.onStep(*this, selector) : noErr; }
};
