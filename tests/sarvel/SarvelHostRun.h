// Drives CSarvelFilter through PluginMain and the stand-in host. The test program supplies
// NewFilterObject, so every run gets the worker count (and faults) the test sets.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "SarvelTestImage.h"
#include "host/FilterRun.h"
#include "sarvel/SarvelFilter.h"

namespace sarveltest {

struct FilterSetup {
    int32_t workers = 1;
    int failingProgressCall = 0; // RowsPainted throws on this call (1 = first); 0: never
};

extern FilterSetup gSetup;

// A filter whose workers can be made to fail while they report progress, as they would
// when their offset table cannot grow.
class FaultySarvel : public CSarvelFilter {
public:
    void RowsPainted(int32_t rows) override
    {
        if (++calls_ == gSetup.failingProgressCall)
            throw std::bad_alloc();
        CSarvelFilter::RowsPainted(rows);
    }

private:
    std::atomic<int> calls_{0};
};

inline pihost::Document DocumentOf(const Image& image, bool isCmyk = false)
{
    pihost::Document document;
    document.width = image.width;
    document.height = image.height;
    document.planes = image.planes;
    document.imageMode = isCmyk ? plugInModeCMYKColor : plugInModeRGBColor;
    document.pixels = image.bytes;
    return document;
}

inline Image ImageOf(const pihost::Document& document)
{
    Image image;
    image.width = document.width;
    image.height = document.height;
    image.planes = document.planes;
    image.bytes = document.pixels;
    return image;
}

// A parameter block as a previous run left it.
inline std::vector<char> BlockOf(int16_t maxDepth, char paintRemainder, int16_t version = 1)
{
    SarvelSettings params;
    params.maxDepth = maxDepth;
    params.paintRemainder = paintRemainder;
    params.version = version;
    std::vector<char> block(kSarvelBlockSize, 0);
    WriteBlock(params, reinterpret_cast<uint8_t*>(block.data()));
    return block;
}

} // namespace sarveltest
