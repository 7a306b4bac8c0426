// libFuzzer target for the image readers (PNG, TIFF, BMP): any bytes must give either a
// reason or a document whose size and planes agree, in both modes, and a small document must
// come back the same through each writer (PNG, TIFF) and the reader.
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
        // A CMYK TIFF is a CMYK document whatever the mode asks.
        const bool isCmyk = document.imageMode == 4;
        Check(isCmyk || document.imageMode == 3);
        Check(!isCmyk || mode == pihost::DocumentMode::CMYK || document.fileFormat == pihost::FileFormat::TIFF);
        Check(mode == pihost::DocumentMode::RGB || isCmyk);
        Check(document.planes == (document.hasTransparency || isCmyk ? 4 : 3));
        Check(!(document.hasTransparency && isCmyk));
        Check(document.pixels.size() == size_t(document.width) * size_t(document.height) * size_t(document.planes));

        if (int64_t(document.width) * document.height <= kMaxRoundTripPixels) {
            const auto backMode = isCmyk ? pihost::DocumentMode::CMYK : pihost::DocumentMode::RGB;
            for (pihost::FileFormat format : {pihost::FileFormat::PNG, pihost::FileFormat::TIFF}) {
                std::vector<uint8_t> file;
                Check(pihost::EncodeDocument(document, format, file, error));
                pihost::Document back;
                Check(pihost::DecodeDocument(file.data(), file.size(), backMode, back, error));
                Check(back.width == document.width && back.height == document.height);
                Check(back.planes == document.planes && back.hasTransparency == document.hasTransparency);
                Check(back.imageMode == document.imageMode && back.fileFormat == format);
                Check(back.pixels == document.pixels);
            }
        }
        // What the host does with transparency keeps the document whole.
        const bool isTransparent = pihost::HasTransparentPixels(document);
        pihost::MatColours(document, 255);
        pihost::DropTransparency(document);
        Check(!isTransparent || !isCmyk);
        Check(document.planes == (isCmyk ? 4 : 3));
        Check(document.pixels.size() == size_t(document.width) * size_t(document.height) * size_t(document.planes));
    }
    return 0;
}
