// make-page: writes the generated line-art page as a PNG or, named .tif, a TIFF.
//
//   make-page OUTPUT.png|OUTPUT.tif [WIDTH HEIGHT] [--seed N] [--cmyk] [--dpi N] [--corner]
//
// Without a size the page is A4 at 600 dpi (4960 x 7016). With --cmyk the page is CMYK: a
// TIFF of inks, or a PNG of four channels holding the planes as a host stores them (255
// minus the ink), converted by the stand-in host's colour services. --dpi records the
// resolution in the file. --corner writes Sarvel's hardest kind of page instead: black but
// for four colour pixels in the top left corner.
#include <cstdlib>
#include <iostream>
#include <string>

#include "LineArtPage.h"
#include "host/ColourSpaces.h"
#include "hostapi/PluginInterface.h"

namespace {

constexpr const char* kUsage =
    "usage: make-page OUTPUT.png|OUTPUT.tif [WIDTH HEIGHT] [--seed N] [--cmyk] [--dpi N] [--corner]\n";

pihost::Document ToCmyk(const pihost::Document& rgb)
{
    pihost::Document cmyk = rgb;
    cmyk.planes = 4;
    cmyk.imageMode = plugInModeCMYKColor;
    cmyk.pixels.resize(size_t(rgb.width) * rgb.height * 4);
    for (size_t i = 0, n = size_t(rgb.width) * rgb.height; i < n; ++i) {
        const uint8_t* source = &rgb.pixels[i * rgb.planes];
        pihost::Components c{source[0], source[1], source[2], 0};
        pihost::ConvertColour(plugIncolorServicesRGBSpace, plugIncolorServicesCMYKSpace, c);
        for (int k = 0; k < 4; ++k)
            cmyk.pixels[i * 4 + k] = uint8_t(c[k]);
    }
    return cmyk;
}

} // namespace

int main(int argc, char** argv)
{
    linepage::PageOptions options;
    std::string output;
    int sizes = 0;
    bool isCmyk = false;
    bool isCorner = false;
    double dpi = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cmyk") {
            isCmyk = true;
        } else if (arg == "--corner") {
            isCorner = true;
        } else if (arg == "--dpi" && i + 1 < argc) {
            dpi = std::strtod(argv[++i], nullptr);
        } else if (arg == "--seed" && i + 1 < argc) {
            options.seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // An unknown option is not a file name: a slip must not write a page under it.
            std::cerr << "make-page: unknown option " << arg << "\n" << kUsage;
            return 1;
        } else if (output.empty()) {
            output = arg;
        } else if (sizes < 2) {
            const long value = std::strtol(arg.c_str(), nullptr, 10);
            if (value < 1 || value > pihost::kMaxDocumentSide) {
                std::cerr << "make-page: a side must lie between 1 and " << pihost::kMaxDocumentSide << "\n";
                return 1;
            }
            (sizes++ == 0 ? options.width : options.height) = int32_t(value);
        } else {
            std::cerr << kUsage;
            return 1;
        }
    }
    if (output.empty() || sizes == 1) {
        std::cerr << kUsage;
        return 1;
    }
    pihost::Document page = isCorner ? linepage::MakeCornerPage(options.width, options.height)
                                     : linepage::MakeLineArtPage(options);
    if (isCmyk)
        page = ToCmyk(page);
    page.xDpi = page.yDpi = dpi > 0 ? dpi : 0;
    std::string error;
    if (!pihost::WriteDocument(output, page, error)) {
        std::cerr << "make-page: cannot write " << output << ": " << error << "\n";
        return 1;
    }
    return 0;
}
