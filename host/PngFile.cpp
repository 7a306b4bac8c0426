// PNG through libspng (and zlib).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include <spng.h>

#include "ImageCodecs.h"

namespace pihost {
namespace {

// Flats and line art are long runs of one colour: without row filters zlib's fast levels
// find them at a fraction of the cost, and the files are smaller too.
constexpr int kCompressionLevel = 3;
// Text and other ancillary chunks are skipped, but kept in memory while reading; a few
// bytes declaring a huge one must not cost that much.
constexpr size_t kMaxChunkCacheBytes = size_t(64) << 20;
constexpr double kMetresPerInch = 0.0254;

using Context = std::unique_ptr<spng_ctx, void (*)(spng_ctx*)>;

std::string Reason(int code)
{
    switch (code) {
    case SPNG_EMEM: return "not enough memory to decode it";
    case SPNG_EOF:
    case SPNG_IO_EOF:
    case SPNG_IO_ERROR: return "the file ends before the image does";
    case SPNG_ESIGNATURE: return "not a PNG file";
    case SPNG_EFILTER:
    case SPNG_ECHUNK_CRC:
    case SPNG_EZLIB:
    case SPNG_EIDAT_TOO_SHORT:
    case SPNG_EIDAT_STREAM: return "the PNG data is damaged";
    case SPNG_ECHUNK_LIMITS:
    case SPNG_ECHUNK_STDLEN: return "a chunk is longer than the file";
    default: return std::string("the PNG reader says \"") + spng_strerror(code) + "\"";
    }
}

bool Fail(int code, std::string& error)
{
    error = "not a readable image: " + Reason(code);
    return false;
}

// Deflate turns one byte into at most about 1032; a little over that leaves room for the
// stream's own header and end.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlackBytes = 64;

uint32_t Be32(const uint8_t* at) { return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3]; }

// The chunks pihost uses: the critical ones (an unknown critical chunk must still be
// refused), transparency and resolution. Text, colour profiles and the like never reach the
// reader: they may decompress to far more than the file holds, which is normal for them.
bool IsKeptChunk(const uint8_t* type)
{
    const bool isCritical = (type[0] & 0x20) == 0;
    return isCritical || std::memcmp(type, "tRNS", 4) == 0 || std::memcmp(type, "pHYs", 4) == 0;
}

// The file as libspng reads it: its signature and kept chunks, the others left out. A chunk
// cut by the end of the file is passed on as it is, so that the reader sees where it ends.
struct ChunkFilter {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t at = 0;
    size_t keptEnd = 0; // the end of the stretch being passed on

    bool NextKept()
    {
        while (at < size) {
            if (size - at < 8) {
                keptEnd = size;
                return true;
            }
            const uint64_t chunkBytes = uint64_t(Be32(bytes + at)) + 12;
            if (chunkBytes > size - at || IsKeptChunk(bytes + at + 4)) {
                keptEnd = size_t(std::min<uint64_t>(size, at + chunkBytes));
                return true;
            }
            at += size_t(chunkBytes);
        }
        return false;
    }
};

int ReadKept(spng_ctx*, void* user, void* destination, size_t length)
{
    auto& filter = *static_cast<ChunkFilter*>(user);
    auto* to = static_cast<uint8_t*>(destination);
    while (length > 0) {
        if (filter.at == filter.keptEnd && !filter.NextKept())
            return SPNG_IO_EOF;
        const size_t count = std::min(length, filter.keptEnd - filter.at);
        std::memcpy(to, filter.bytes + filter.at, count);
        filter.at += count;
        to += count;
        length -= count;
    }
    return 0;
}

// The bytes of image data the file holds, up to its end chunk.
uint64_t CompressedImageBytes(const uint8_t* bytes, size_t size)
{
    uint64_t total = 0;
    for (size_t at = 8; size - at >= 8;) {
        const uint64_t chunkBytes = uint64_t(Be32(bytes + at)) + 12;
        const uint8_t* type = bytes + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0)
            total += std::min<uint64_t>(chunkBytes - 12, size - at - 8);
        if (std::memcmp(type, "IEND", 4) == 0 || chunkBytes > size - at)
            break;
        at += size_t(chunkBytes);
    }
    return total;
}

// The bytes the image's pixels take at the least, filter bytes and padding left out.
uint64_t LeastImageBytes(const spng_ihdr& header)
{
    unsigned channels = 1;
    switch (header.color_type) {
    case SPNG_COLOR_TYPE_TRUECOLOR: channels = 3; break;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: channels = 2; break;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: channels = 4; break;
    default: break;
    }
    return (uint64_t(header.width) * header.height * channels * header.bit_depth + 7) / 8;
}

Context OpenForReading(ChunkFilter& filter, const uint8_t* bytes, size_t size)
{
    Context context(spng_ctx_new(0), spng_ctx_free);
    if (!context)
        return context;
    // No chunk can be longer than what the file holds.
    const size_t chunkLimit = size > size_t(UINT32_MAX) ? size_t(UINT32_MAX) : size;
    spng_set_chunk_limits(context.get(), chunkLimit, kMaxChunkCacheBytes);
    filter.bytes = bytes;
    filter.size = size;
    filter.at = 0;
    filter.keptEnd = std::min<size_t>(size, 8);
    spng_set_png_stream(context.get(), ReadKept, &filter);
    return context;
}

// Pixels per metre to pixels per inch, to the hundredth: 23622 per metre is 600 dpi.
double DotsPerInch(uint32_t perMetre) { return std::round(perMetre * kMetresPerInch * 100.0) / 100.0; }

} // namespace

bool IsPng(const uint8_t* bytes, size_t size)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= sizeof signature && std::memcmp(bytes, signature, sizeof signature) == 0;
}

bool ProbePngSize(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height)
{
    ChunkFilter filter;
    Context context = OpenForReading(filter, bytes, size);
    spng_ihdr header{};
    if (!context || spng_get_ihdr(context.get(), &header) != 0 || header.width > INT32_MAX ||
        header.height > INT32_MAX)
        return false;
    width = int32_t(header.width);
    height = int32_t(header.height);
    return true;
}

bool DecodePng(const uint8_t* bytes, size_t size, DocumentMode mode, Document& document, std::string& error)
{
    ChunkFilter filter;
    Context context = OpenForReading(filter, bytes, size);
    if (!context)
        return Fail(SPNG_EMEM, error);
    spng_ihdr header{};
    if (const int code = spng_get_ihdr(context.get(), &header))
        return Fail(code, error);
    if (!CheckDocumentSize(header.width, header.height, error))
        return false;
    // Checked before the page is allocated: a few bytes may declare a page of gigabytes.
    if (LeastImageBytes(header) > (CompressedImageBytes(bytes, size) + kInflateSlackBytes) * kMaxInflateRatio) {
        error = "not a readable image: the file is too small to hold the " + std::to_string(header.width) + " x " +
                std::to_string(header.height) + " pixels it declares";
        return false;
    }
    // Grey and alpha, RGB and alpha, or colours with a transparent one: four channels.
    spng_trns transparent{};
    const bool hasAlpha = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                          header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
                          spng_get_trns(context.get(), &transparent) == 0;
    const bool hasFourChannels = hasAlpha && header.color_type != SPNG_COLOR_TYPE_GRAYSCALE_ALPHA &&
                                 header.color_type != SPNG_COLOR_TYPE_GRAYSCALE;
    if (mode == DocumentMode::CMYK && !hasFourChannels) {
        error = "a CMYK document needs an image with four channels";
        return false;
    }
    Document decoded;
    decoded.width = int32_t(header.width);
    decoded.height = int32_t(header.height);
    decoded.hasTransparency = mode == DocumentMode::RGB && hasAlpha;
    decoded.planes = mode == DocumentMode::CMYK || decoded.hasTransparency ? 4 : 3;
    decoded.imageMode = mode == DocumentMode::CMYK ? 4 : 3;
    decoded.fileFormat = FileFormat::PNG;
    spng_phys phys{};
    if (spng_get_phys(context.get(), &phys) == 0 && phys.unit_specifier == 1) {
        decoded.xDpi = DotsPerInch(phys.ppu_x);
        decoded.yDpi = DotsPerInch(phys.ppu_y);
    }
    if (!AllocatePixels(decoded, error))
        return false;
    const int format = decoded.planes == 4 ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    if (const int code = spng_decode_image(context.get(), decoded.pixels.data(), decoded.pixels.size(), format,
                                           hasAlpha ? SPNG_DECODE_TRNS : 0))
        return Fail(code, error);
    document = std::move(decoded);
    return true;
}

bool EncodePng(const Document& document, std::vector<uint8_t>& bytes, std::string& error)
{
    const int components = document.planes > 4 ? 4 : document.planes;
    try {
        std::vector<uint8_t> packed;
        const uint8_t* source = document.pixels.data();
        size_t sourceBytes = document.pixels.size();
        if (components != document.planes) {
            // Extra planes (such as a fifth CMYK plane) are not part of the image file.
            packed.resize(size_t(document.width) * document.height * components);
            for (size_t i = 0, n = size_t(document.width) * document.height; i < n; ++i)
                for (int k = 0; k < components; ++k)
                    packed[i * components + k] = document.pixels[i * document.planes + k];
            source = packed.data();
            sourceBytes = packed.size();
        }
        Context context(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
        if (!context)
            throw std::bad_alloc();
        spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
        spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, kCompressionLevel);
        spng_set_option(context.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
        spng_ihdr header{};
        header.width = uint32_t(document.width);
        header.height = uint32_t(document.height);
        header.bit_depth = 8;
        header.color_type = components == 4 ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
        int code = spng_set_ihdr(context.get(), &header);
        if (code == 0 && document.xDpi > 0 && document.yDpi > 0) {
            spng_phys phys{};
            phys.ppu_x = uint32_t(std::lround(document.xDpi / kMetresPerInch));
            phys.ppu_y = uint32_t(std::lround(document.yDpi / kMetresPerInch));
            phys.unit_specifier = 1;
            code = spng_set_phys(context.get(), &phys);
        }
        if (code == 0)
            code = spng_encode_image(context.get(), source, sourceBytes, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
        if (code == SPNG_EMEM)
            throw std::bad_alloc();
        if (code != 0) {
            error = std::string("the PNG writer says \"") + spng_strerror(code) + "\"";
            return false;
        }
        size_t length = 0;
        void* encoded = spng_get_png_buffer(context.get(), &length, &code);
        if (encoded == nullptr)
            throw std::bad_alloc();
        std::unique_ptr<void, void (*)(void*)> owned(encoded, std::free);
        const auto* begin = static_cast<const uint8_t*>(encoded);
        bytes.assign(begin, begin + length);
        return true;
    } catch (const std::bad_alloc&) {
        error = "not enough memory to encode the image";
        return false;
    }
}

} // namespace pihost
