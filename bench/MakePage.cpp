// make-page: writes the generated line-art page as a PNG.
//
//   make-page OUTPUT.png [WIDTH HEIGHT] [--seed N]
//
// Without a size the page is A4 at 600 dpi (4960 x 7016).
#include <cstdlib>
#include <iostream>
#include <string>

#include "LineArtPage.h"

int main(int argc, char** argv)
{
    linepage::PageOptions options;
    std::string output;
    int sizes = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            options.seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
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
            std::cerr << "usage: make-page OUTPUT.png [WIDTH HEIGHT] [--seed N]\n";
            return 1;
        }
    }
    if (output.empty() || sizes == 1) {
        std::cerr << "usage: make-page OUTPUT.png [WIDTH HEIGHT] [--seed N]\n";
        return 1;
    }
    const pihost::Document page = linepage::MakeLineArtPage(options);
    std::string error;
    if (!pihost::WriteDocument(output, page, error)) {
        std::cerr << "make-page: cannot write " << output << ": " << error << "\n";
        return 1;
    }
    return 0;
}
