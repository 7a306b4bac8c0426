// libFuzzer target for the image reader: any bytes must give either a reason or a document
// whose size and planes agree, in both modes, and a small document must come back the same
// through the writer and the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/ImageFile.h"

namespace {

// Pages beyond this only cost the fuzzer memory: their headers are read, nothing more.
constexpr int64_t kMaxFuzzPixels = int64_t(1) << 20;
constexpr int64_t kMaxRoundTripPixels = 4096;

bool HeaderIsSmall(const uint8_t* data, size_t size)
{
    int32_t width = 0, height = 0;
    if (!pihost::ProbeImageSize(data, size, width, height))
        return true; // unreadable: the reader must say why, and cheaply
    return int64_t(width) * height <= kMaxFuzzPixels;
}

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!HeaderIsSmall(data, size))
        return 0;
    for (pihost::DocumentMode mode : {pihost::DocumentMode::RGB, pihost::DocumentMode::CMYK}) {
        pihost::Document document;
        std::string error;
        if (!pihost::DecodeDocument(data, size, mode, document, error)) {
            Check(!error.empty());
            continue;
        }
        Check(document.width > 0 && document.height > 0);
        Check(document.width <= pihost::kMaxDocumentSide && document.height <= pihost::kMaxDocumentSide);
        Check(document.planes == (document.hasTransparency || mode == pihost::DocumentMode::CMYK ? 4 : 3));
        Check(!(document.hasTransparency && mode == pihost::DocumentMode::CMYK));
        Check(document.pixels.size() == size_t(document.width) * size_t(document.height) * size_t(document.planes));

        if (int64_t(document.width) * document.height <= kMaxRoundTripPixels) {
            std::vector<uint8_t> png;
            Check(pihost::EncodeDocument(document, png, error));
            pihost::Document back;
            Check(pihost::DecodeDocument(png.data(), png.size(), mode, back, error));
            Check(back.width == document.width && back.height == document.height);
            Check(back.planes == document.planes && back.hasTransparency == document.hasTransparency);
            Check(back.pixels == document.pixels);
        }
        // What the host does with transparency keeps the document whole.
        const bool isTransparent = pihost::HasTransparentPixels(document);
        pihost::MatColours(document, 255);
        pihost::DropTransparency(document);
        Check(!isTransparent || mode == pihost::DocumentMode::RGB);
        Check(document.planes == (mode == pihost::DocumentMode::CMYK ? 4 : 3));
        Check(document.pixels.size() == size_t(document.width) * size_t(document.height) * size_t(document.planes));
    }
    return 0;
}
