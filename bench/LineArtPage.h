// A generated comic-style page of black line art on white paper, for benchmarks and demos:
// panels with thick borders, crossing lines, large and small rings and speech balloons
// with lettering-sized loops, all drawn anti-aliased, so the page has hundreds of enclosed
// areas of every size and grey pixels along every line. The same seed and size always
// give the same page.
#pragma once

#include <cstdint>

#include "host/Document.h"

namespace linepage {

struct PageOptions {
    int32_t width = 4960;  // A4 at 600 dpi
    int32_t height = 7016;
    uint32_t seed = 1;
};

// An RGB document (three planes) holding the page.
pihost::Document MakeLineArtPage(const PageOptions& options = {});

// A black page but for four colour pixels in its top left corner: Sarvel's hardest kind of
// page, where most searches run off the page before they meet a colour.
pihost::Document MakeCornerPage(int32_t width, int32_t height);

} // namespace linepage
