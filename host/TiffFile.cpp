// TIFF through libtiff: grey, palette, RGB and CMYK pages of 1 to 16 bits, in strips or
// tiles, with contiguous or separate planes; written as 8-bit deflate strips.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include <tiffio.h>

#include "ImageCodecs.h"

namespace pihost {
namespace {

// Deflate at zlib's level 3 (its fastest kind of search) writes flats faster than LZW and at less
// than half its size. Always through zlib, never libdeflate (which some builds of libtiff
// prefer): both builds link the same zlib, so they write the same bytes.
constexpr int kDeflateLevel = 3;
constexpr uint32_t kRowsPerStrip = 64;
// A tile or strip beyond this many rows or columns past the page is a crafted size.
constexpr uint32_t kMaxTileSide = 4096;
// Strips larger than this are decoded a row at a time.
constexpr uint64_t kMaxStripBytes = uint64_t(16) << 20;
// Colour, transparency and a few extra channels; more is a crafted header.
constexpr uint16_t kMaxSamples = 8;

// libtiff reads and writes through these, on bytes in memory; `output` is null when reading.
struct MemoryStream {
    // The bytes being read and their count; unused while writing, when the stream reads and writes
    // `output` instead.
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    // Set only when writing; the written TIFF grows in this vector, owned by the caller.
    std::vector<uint8_t>* output = nullptr;
    // The current offset; a seek may put it past the end, where reads give nothing and writes
    // extend the output.
    uint64_t at = 0;
    // The first error libtiff reported on this stream, empty if none; later messages are dropped.
    std::string firstError;
};

// While writing, reads come from the bytes written so far. A negative size or an offset at or past
// the end reads 0 bytes; otherwise the count is clipped to what is left, e.g. 100 bytes in all, at
// 90, asked 20: 10 are copied and `at` becomes 100.
tmsize_t StreamRead(thandle_t handle, void* data, tmsize_t size)
{
    auto* stream = static_cast<MemoryStream*>(handle);
    const uint8_t* bytes = stream->output ? stream->output->data() : stream->bytes;
    const size_t total = stream->output ? stream->output->size() : stream->size;
    if (size < 0 || stream->at >= total)
        return 0;
    const size_t count = std::min<uint64_t>(uint64_t(size), total - stream->at);
    std::memcpy(data, bytes + stream->at, count);
    stream->at += count;
    return tmsize_t(count);
}

// Only a writing stream accepts bytes. The vector is resized to cover at + size, so a write after
// a seek past the end leaves zeros in the gap; a failed allocation returns 0, which libtiff takes
// as a failed write.
tmsize_t StreamWrite(thandle_t handle, void* data, tmsize_t size)
{
    auto* stream = static_cast<MemoryStream*>(handle);
    if (stream->output == nullptr || size < 0)
        return 0;
    try {
        std::vector<uint8_t>& out = *stream->output;
        if (out.size() < stream->at + uint64_t(size))
            out.resize(size_t(stream->at + uint64_t(size)));
        std::memcpy(out.data() + stream->at, data, size_t(size));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    stream->at += uint64_t(size);
    return size;
}

// Any other `whence` counts from 0, as SEEK_SET. The new offset is not checked against the size;
// StreamRead and StreamWrite handle an offset past the end.
toff_t StreamSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* stream = static_cast<MemoryStream*>(handle);
    const uint64_t total = stream->output ? stream->output->size() : stream->size;
    uint64_t base = whence == SEEK_CUR ? stream->at : whence == SEEK_END ? total : 0;
    stream->at = base + offset;
    return stream->at;
}

// Nothing to close: the bytes and the output belong to the caller.
int StreamClose(thandle_t) { return 0; }

// While writing, the size is what has been written so far.
toff_t StreamSize(thandle_t handle)
{
    auto* stream = static_cast<MemoryStream*>(handle);
    return stream->output ? stream->output->size() : stream->size;
}

// Reading maps the bytes in place: strips are then never copied or sized beyond the file.
int StreamMap(thandle_t handle, void** base, toff_t* size)
{
    // A writing stream refuses mapping (0), so libtiff goes through StreamRead for it.
    auto* stream = static_cast<MemoryStream*>(handle);
    if (stream->output != nullptr)
        return 0;
    *base = const_cast<uint8_t*>(stream->bytes);
    *size = stream->size;
    return 1;
}

// Mapping only points into the caller's bytes, so there is nothing to release.
void StreamUnmap(thandle_t, void*, toff_t) {}

// libtiff's messages go to the stream that opened the file, never to standard error: pages
// may be read on several threads at once.
int KeepFirstError(TIFF*, void* handle, const char*, const char* format, va_list arguments)
{
    // Later errors are ignored so the message names the first cause; vsnprintf cuts it to 255
    // characters.
    auto* stream = static_cast<MemoryStream*>(handle);
    if (stream->firstError.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, arguments);
        stream->firstError = text;
    }
    return 1;
}

// Warnings are dropped; only errors reach the message.
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

using Tiff = std::unique_ptr<TIFF, void (*)(TIFF*)>;

// The handlers keep `&stream`, so the stream must outlive the returned Tiff. A failed options
// allocation gives a null Tiff, which callers treat as a failed open; the options are freed once
// the file is open.
Tiff Open(MemoryStream& stream, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return Tiff(nullptr, TIFFClose);
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepFirstError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, &stream);
    Tiff tiff(TIFFClientOpenExt("image", mode, &stream, StreamRead, StreamWrite, StreamSeek, StreamClose, StreamSize,
                                StreamMap, StreamUnmap, options),
              TIFFClose);
    TIFFOpenOptionsFree(options);
    return tiff;
}

// Appends libtiff's first error, when there is one, to say why the data could not be read.
bool Fail(const MemoryStream& stream, const std::string& what, std::string& error)
{
    error = "not a readable image: " + what;
    if (!stream.firstError.empty())
        error += " (the TIFF reader says \"" + stream.firstError + "\")";
    return false;
}

// For a valid TIFF of a kind that is not read, as opposed to damaged data, which goes through
// Fail.
bool Refuse(const std::string& what, std::string& error)
{
    error = "pihost does not read " + what;
    return false;
}

// Compressions refused by name; any other unread compression is refused by its number in
// ReadLayout.
const char* CompressionName(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_OJPEG:
    case COMPRESSION_JPEG: return "JPEG-compressed TIFF";
    case COMPRESSION_WEBP: return "WebP-compressed TIFF";
    case COMPRESSION_ZSTD: return "ZSTD-compressed TIFF";
    case COMPRESSION_LZMA: return "LZMA-compressed TIFF";
    case COMPRESSION_JBIG: return "JBIG-compressed TIFF";
    default: return nullptr;
    }
}

// ReadLayout also requires the codec to be built into the linked libtiff, so a listed compression
// can still be refused.
bool IsReadableCompression(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZW:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return true;
    default: return false;
    }
}

// Pages of the colour models pihost does not read, by name.
std::string UnreadPages(uint16_t photometric)
{
    switch (photometric) {
    case PHOTOMETRIC_MASK: return "transparency-mask TIFF pages";
    case PHOTOMETRIC_YCBCR: return "YCbCr TIFF pages";
    case PHOTOMETRIC_CIELAB: return "Lab TIFF pages";
    case PHOTOMETRIC_ICCLAB: return "ICC Lab TIFF pages";
    case PHOTOMETRIC_ITULAB: return "ITU Lab TIFF pages";
    case PHOTOMETRIC_CFA: return "raw camera TIFF pages (a colour filter array)";
    case PHOTOMETRIC_LOGL: return "LogL TIFF pages";
    case PHOTOMETRIC_LOGLUV: return "LogLuv TIFF pages";
    default: return "TIFF pages of colour model " + std::to_string(photometric);
    }
}

// The most bytes of pixels one byte of a strip can give under each compression; 0 for no
// bound (CCITT fax codes a blank row in a bit or two, whatever its width).
uint64_t MaxExpansion(uint16_t compression)
{
    // The bounds come from each code's densest case: PackBits repeats one byte 128 times from two
    // bytes (64), and LZW's 4096 bytes from 1.5 bytes round up to 2731.
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;          // two bytes repeat one up to 128 times
    case COMPRESSION_LZW: return 2731;             // a 12-bit code for a string of up to 4096 bytes
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1033;
    default: return 0;
    }
}

// What a page holds, from its tags.
struct Layout {
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, bits = 1, photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t colours = 1;     // samples that are colour (a palette index counts as one)
    int alphaSample = -1;     // the sample that is transparency, if any
    bool isPremultiplied = false;
    bool isPlanar = false;    // each sample in planes of its own
    bool isTiled = false;
    bool readsRows = false;   // strips of contiguous samples, decoded a row at a time
    // With tiles, a band is one row of tiles and may run past the page's last row; ReadPixels
    // stops at the page's height.
    uint32_t bandRows = 0;    // rows read at once: 1, a strip's or a row of tiles' rows
    uint32_t tileWidth = 0;
    uint16_t compression = COMPRESSION_NONE;
    // The red, green and blue colour maps, 16 bits an entry, pointing into libtiff's own data, so
    // they are valid only while the TIFF stays open.
    const uint16_t* palette[3] = {};
};

// The size is checked first, then compression, sample format, colour model, bit depth, palette,
// sample count and transparency, each refusing what cannot be read, and last the strip or tile
// layout that decides `bandRows`.
bool ReadLayout(TIFF* tiff, MemoryStream& stream, DocumentMode mode, Layout& page, std::string& error)
{
    uint16_t compression = COMPRESSION_NONE, sampleFormat = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.height))
        return Fail(stream, "the TIFF has no image size", error);
    if (!CheckDocumentSize(page.width, page.height, error))
        return false;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &page.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &page.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    // Without a colour model tag, three or more samples are taken as RGB and fewer as grey.
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &page.photometric))
        page.photometric = page.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;

    page.compression = compression;
    if (const char* name = CompressionName(compression))
        return Refuse(std::string(name) + " (it reads uncompressed, LZW, deflate, PackBits and CCITT fax)", error);
    if (!IsReadableCompression(compression) || !TIFFIsCODECConfigured(compression))
        return Refuse("TIFF compression " + std::to_string(compression) +
                          " (it reads uncompressed, LZW, deflate, PackBits and CCITT fax)",
                      error);
    if (sampleFormat == SAMPLEFORMAT_IEEEFP)
        return Refuse(std::to_string(page.bits) + "-bit floating-point samples (it reads 1 to 16-bit integers)", error);
    if (sampleFormat != SAMPLEFORMAT_UINT && sampleFormat != SAMPLEFORMAT_VOID)
        return Refuse("signed samples (it reads 1 to 16-bit unsigned integers)", error);

    switch (page.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: page.colours = 1; break;
    case PHOTOMETRIC_PALETTE: page.colours = 1; break;
    case PHOTOMETRIC_RGB: page.colours = 3; break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t inkSet = INKSET_CMYK;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
        if (inkSet != INKSET_CMYK)
            return Refuse("inks other than CMYK", error);
        page.colours = 4;
        break;
    }
    default: return Refuse(UnreadPages(page.photometric) + " (it reads grey, palette, RGB and CMYK)", error);
    }
    // Bit depths below 8 are read only for single-colour pages: 4-bit grey passes, 4-bit RGB is
    // refused.
    const bool isWholeBytes = page.bits == 8 || page.bits == 16;
    const bool isLowBits = page.bits == 1 || page.bits == 2 || page.bits == 4;
    if (!isWholeBytes && !(isLowBits && page.colours == 1))
        return Refuse(std::to_string(page.bits) + "-bit TIFF samples of this colour model (it reads 1, 2, 4, 8 and "
                                                  "16-bit grey and palette pages, 8 and 16-bit RGB and CMYK)",
                      error);
    if (page.photometric == PHOTOMETRIC_PALETTE && page.bits > 8)
        return Refuse("16-bit palette indices", error);
    if (page.photometric == PHOTOMETRIC_PALETTE &&
        !TIFFGetField(tiff, TIFFTAG_COLORMAP, &page.palette[0], &page.palette[1], &page.palette[2]))
        return Fail(stream, "the palette is missing", error);
    if (page.samples < page.colours)
        return Fail(stream, "fewer samples than its colour model needs", error);
    if (page.samples > kMaxSamples)
        return Refuse(std::to_string(page.samples) + " samples a pixel", error);

    uint16_t extraCount = 0;
    const uint16_t* extras = nullptr;
    // Transparency is recognised only when the first extra sample is alpha; it then follows the
    // colour samples, e.g. RGBA gives alphaSample 3. Any further extra samples are skipped when
    // reading.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extras) && extraCount > 0 &&
        page.samples > page.colours &&
        (extras[0] == EXTRASAMPLE_ASSOCALPHA || extras[0] == EXTRASAMPLE_UNASSALPHA)) {
        page.alphaSample = page.colours;
        page.isPremultiplied = extras[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    const bool isCmyk = page.photometric == PHOTOMETRIC_SEPARATED;
    if (isCmyk && page.alphaSample >= 0)
        return Refuse("CMYK pages with transparency", error);
    // A CMYK document takes only CMYK pages; other modes do not refuse a CMYK page here.
    if (mode == DocumentMode::CMYK && !isCmyk) {
        error = "a CMYK document needs a CMYK TIFF (this one is not)";
        return false;
    }

    // A single-sample page is contiguous whatever its planar tag says.
    page.isPlanar = planar == PLANARCONFIG_SEPARATE && page.samples > 1;
    page.isTiled = TIFFIsTiled(tiff) != 0;
    if (page.isTiled) {
        uint32_t tileLength = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &page.tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength);
        // A tile side may exceed the page but not both the page and 4096: a 100-pixel-wide page
        // takes tiles up to 4096 wide, a 5000-pixel page up to 5000.
        if (page.tileWidth == 0 || tileLength == 0 || page.tileWidth > std::max(page.width, kMaxTileSide) ||
            tileLength > std::max(page.height, kMaxTileSide))
            return Fail(stream, "its tile size is not usable", error);
        page.bandRows = tileLength;
    } else {
        // A page is often one strip: read row by row it costs little memory beside the
        // document's (whole strips are faster). Planes apart are read a strip at a time,
        // so that no strip is decoded twice.
        uint32_t rowsPerStrip = page.height;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        // Clamped into 1..height, so a strip count larger than the page or a zero tag still gives
        // whole rows.
        rowsPerStrip = std::max<uint32_t>(1, std::min(rowsPerStrip, page.height));
        // E.g. scanlines of 30000 bytes in strips of 1000 rows are 30 MB, above the 16 MB bound,
        // so that page is read a row at a time with bandRows 1.
        page.readsRows = !page.isPlanar && uint64_t(TIFFScanlineSize64(tiff)) * rowsPerStrip > kMaxStripBytes;
        page.bandRows = page.readsRows ? 1 : rowsPerStrip;
    }
    return true;
}

// Reads rows [y, y + rows) of one plane (or of all samples when they are contiguous) into
// `band`, `stride` bytes a row; tiles are put side by side into whole rows.
bool ReadBand(TIFF* tiff, const Layout& page, uint32_t y, uint16_t plane, std::vector<uint8_t>& band, size_t stride,
              std::vector<uint8_t>& tile)
{
    // Row-by-row reading is chosen only for contiguous strips, so plane 0 covers all samples;
    // ReadPixels asks rows in order, as libtiff's scanline reading needs.
    if (page.readsRows)
        return TIFFReadScanline(tiff, band.data(), y, 0) >= 0;
    if (!page.isTiled) {
        // The strip that holds row y of this plane, decoded into a band sized for bandRows rows.
        const tmsize_t read = TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, y, plane), band.data(), tmsize_t(band.size()));
        return read >= 0;
    }
    // Each tile of this tile row is decoded in turn and its rows copied into the band at column
    // offset (x / tileWidth) * tileRowBytes, so the band holds whole rows of tiles side by side.
    const size_t tileRowBytes = size_t(TIFFTileRowSize64(tiff));
    for (uint32_t x = 0; x < page.width; x += page.tileWidth) {
        if (TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, x, y, 0, plane), tile.data(), tmsize_t(tile.size())) < 0)
            return false;
        const size_t at = size_t(x / page.tileWidth) * tileRowBytes;
        for (uint32_t row = 0; row < page.bandRows; ++row)
            std::memcpy(band.data() + row * stride + at, tile.data() + row * tileRowBytes,
                        std::min(tileRowBytes, stride - at));
    }
    return true;
}

// Sample `sample` of `count` samples a pixel, of every pixel in a row, as 8 bits: 16-bit
// values keep their high byte and fewer bits are spread over 0 to 255 (`scales`), as the PNG
// reader does; palette indices stay indices.
void UnpackSamples(const uint8_t* row, uint32_t width, uint16_t bits, uint16_t count, uint16_t sample, bool scales,
                   uint8_t* out)
{
    // Pixels are `count` samples each; only `sample` is taken from each of `width` pixels.
    switch (bits) {
    case 8:
        for (uint32_t x = 0; x < width; ++x)
            out[x] = row[size_t(x) * count + sample];
        break;
    case 16: {
        for (uint32_t x = 0; x < width; ++x) {
            uint16_t value;
            // The value is taken in the machine's byte order, as libtiff hands decoded samples.
            std::memcpy(&value, row + (size_t(x) * count + sample) * 2, 2);
            out[x] = uint8_t(value >> 8);
        }
        break;
    }
    default: {
        // `scale` spreads the values over 0..255: 2 bits give mask 3 and scale 85, so 3 becomes
        // 255; 4 bits give 17; 1 bit gives 255.
        const unsigned mask = (1u << bits) - 1, scale = scales ? 255 / mask : 1;
        for (uint32_t x = 0; x < width; ++x) {
            const size_t bit = (size_t(x) * count + sample) * bits;
            // Samples are packed from the high bit: with 4 bits, pixel 1 starts at bit 4, shifts
            // by 0 and takes the low nibble.
            out[x] = uint8_t(((row[bit / 8] >> (8 - bits - bit % 8)) & mask) * scale);
        }
    }
    }
}

// One row of unpacked samples (each sample's row after the other) into the document's row.
void ToDocumentRow(const Layout& page, const uint8_t* values, const Document& document, uint8_t* to)
{
    // `values` holds each used sample's row after the other, `width` values each; `to` steps a
    // pixel of `planes` bytes at a time.
    const uint32_t width = page.width;
    const size_t planes = size_t(document.planes);
    switch (page.photometric) {
    case PHOTOMETRIC_MINISWHITE:
        for (uint32_t x = 0; x < width; ++x, to += planes)
            to[0] = to[1] = to[2] = uint8_t(255 - values[x]);
        break;
    case PHOTOMETRIC_MINISBLACK:
        for (uint32_t x = 0; x < width; ++x, to += planes)
            to[0] = to[1] = to[2] = values[x];
        break;
    case PHOTOMETRIC_PALETTE: {
        const unsigned entries = 1u << page.bits;
        for (uint32_t x = 0; x < width; ++x, to += planes)
            for (int c = 0; c < 3; ++c)
                to[c] = values[x] < entries ? uint8_t(page.palette[c][values[x]] >> 8) : 0;
        break;
    }
    case PHOTOMETRIC_RGB:
        for (uint32_t x = 0; x < width; ++x, to += planes)
            for (int c = 0; c < 3; ++c)
                to[c] = values[size_t(c) * width + x];
        break;
    default: // CMYK: the host holds 255 minus ink
        for (uint32_t x = 0; x < width; ++x, to += planes)
            for (int c = 0; c < 4; ++c)
                to[c] = uint8_t(255 - values[size_t(c) * width + x]);
        // CMYK returns here: pages with transparency are refused for it, so there is no alpha to
        // place.
        return;
    }
    if (document.hasTransparency) {
        const uint8_t* alpha = values + size_t(page.colours) * width;
        // Back to the row's first pixel, so the alpha row goes into plane 3 of each pixel.
        to -= planes * width;
        for (uint32_t x = 0; x < width; ++x, to += planes)
            to[3] = alpha[x];
    }
}

bool ReadPixels(TIFF* tiff, MemoryStream& stream, const Layout& page, Document& document, std::string& error)
{
    // Planar bands hold one sample a pixel; contiguous bands hold all of them.
    const uint16_t bandSamples = page.isPlanar ? 1 : page.samples;
    // Tiled rows span whole tiles, so they can be wider than the page, e.g. a 100-pixel page in
    // 64-pixel tiles spans 128 pixels.
    const size_t rowBytes = page.isTiled ? size_t(TIFFTileRowSize64(tiff)) * ((page.width + page.tileWidth - 1) / page.tileWidth)
                                         : size_t(TIFFScanlineSize64(tiff));
    if (rowBytes == 0)
        return Fail(stream, "its rows have no size", error);
    // Only colour and alpha are unpacked; any other extra samples, and their planes when planar,
    // are never read.
    const int usedSamples = page.alphaSample >= 0 ? page.colours + 1 : page.colours;
    try {
        std::vector<uint8_t> tile(page.isTiled ? size_t(TIFFTileSize64(tiff)) : 0);
        std::vector<std::vector<uint8_t>> bands(page.isPlanar ? usedSamples : 1,
                                                std::vector<uint8_t>(rowBytes * page.bandRows));
        std::vector<uint8_t> values(size_t(page.width) * usedSamples);
        // 8-bit RGB or RGBA with its samples together is already laid out as the host's rows.
        const bool isSameLayout = page.bits == 8 && !page.isPlanar && page.photometric == PHOTOMETRIC_RGB &&
                                  page.samples == document.planes && usedSamples == document.planes;
        for (uint32_t y = 0; y < page.height; y += page.bandRows) {
            for (size_t b = 0; b < bands.size(); ++b)
                if (!ReadBand(tiff, page, y, uint16_t(b), bands[b], rowBytes, tile))
                    return Fail(stream, "its image data is damaged", error);
            // The last band may end past the page, so rows are taken only up to its height.
            for (uint32_t row = 0; row < page.bandRows && y + row < page.height; ++row) {
                uint8_t* to = document.Pixel(0, int32_t(y + row));
                if (isSameLayout) {
                    std::memcpy(to, bands[0].data() + row * rowBytes, size_t(page.width) * page.samples);
                    continue;
                }
                for (int s = 0; s < usedSamples; ++s) {
                    const uint8_t* source = bands[page.isPlanar ? s : 0].data() + row * rowBytes;
                    // Only a palette's index sample stays unscaled; a palette page's alpha is
                    // scaled like any other.
                    UnpackSamples(source, page.width, page.bits, bandSamples, uint16_t(page.isPlanar ? 0 : s),
                                  page.photometric != PHOTOMETRIC_PALETTE || s > 0, values.data() + size_t(s) * page.width);
                }
                ToDocumentRow(page, values.data(), document, to);
            }
        }
    } catch (const std::bad_alloc&) {
        error = "not enough memory to decode the image";
        return false;
    }
    return true;
}

// Checked before the page is allocated: every strip or tile lies in the file, and together
// they can hold the page under its compression.
bool CheckImageData(TIFF* tiff, MemoryStream& stream, const Layout& page, std::string& error)
{
    // Runs before the page's pixels are allocated, so a small file declaring a huge page is
    // refused without the memory.
    const uint32_t count = page.isTiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    // Each strip or tile has its place written in the file, four bytes at the least.
    if (count == 0 || count > stream.size / 4 + 1)
        return Fail(stream, "its strips or tiles are damaged", error);
    uint64_t stored = 0;
    for (uint32_t i = 0; i < count; ++i) {
        int failed = 0;
        const uint64_t at = TIFFGetStrileOffsetWithErr(tiff, i, &failed);
        const uint64_t bytes = failed ? 0 : TIFFGetStrileByteCountWithErr(tiff, i, &failed);
        if (failed)
            return Fail(stream, "its strips or tiles are damaged", error);
        // Every strip or tile must lie wholly inside the file.
        if (at > stream.size || bytes > stream.size - at)
            return Fail(stream, "the file ends before the image does", error);
        stored += bytes;
    }
    const uint64_t expansion = MaxExpansion(page.compression);
    // The unpacked bytes the page needs: each row's bits rounded up to whole bytes, times the
    // height.
    const uint64_t leastBytes = (uint64_t(page.width) * page.samples * page.bits + 7) / 8 * page.height;
    // E.g. a 10000 x 10000 8-bit RGB page needs 300,000,000 bytes, so under deflate its strips
    // must hold at least about 290 KB; the extra 1024 leaves room for small pages. CCITT fax has
    // no bound and is not checked.
    if (expansion != 0 && leastBytes > stored * expansion + 1024) {
        error = "not a readable image: the file is too small to hold the " + std::to_string(page.width) + " x " +
                std::to_string(page.height) + " pixels it declares";
        return false;
    }
    return true;
}

// 0 means unknown: a missing, non-finite, non-positive or absurd resolution, or one without an
// inch or centimetre unit.
double DotsPerInch(TIFF* tiff, ttag_t tag)
{
    float resolution = 0;
    uint16_t unit = RESUNIT_INCH;
    if (!TIFFGetField(tiff, tag, &resolution) || !std::isfinite(resolution) || resolution <= 0 ||
        resolution > 1e6f)
        return 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit == RESUNIT_CENTIMETER)
        return std::round(resolution * 2.54 * 100.0) / 100.0;
    return unit == RESUNIT_INCH ? double(resolution) : 0;
}

} // namespace

bool IsTiff(const uint8_t* bytes, size_t size)
{
    // Little-endian "II" or big-endian "MM", then 42 for classic TIFF or 43 for BigTIFF in that
    // byte order.
    return size >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) && bytes[3] == 0) ||
                         (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43)));
}

// Reads only the size tags of the first page; sizes beyond int32 fail, and nothing else about the
// page is checked.
bool ProbeTiffSize(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height)
{
    MemoryStream stream;
    stream.bytes = bytes;
    stream.size = size;
    Tiff tiff = Open(stream, "r");
    uint32_t w = 0, h = 0;
    if (!tiff || !TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &h) ||
        w > uint32_t(INT32_MAX) || h > uint32_t(INT32_MAX))
        return false;
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

bool DecodeTiff(const uint8_t* bytes, size_t size, DocumentMode mode, Document& document, std::string& error)
{
    MemoryStream stream;
    stream.bytes = bytes;
    stream.size = size;
    Tiff tiff = Open(stream, "r");
    if (!tiff)
        return Fail(stream, "the TIFF header is damaged", error);
    Layout page;
    if (!ReadLayout(tiff.get(), stream, mode, page, error))
        return false;
    // Decoding fills a local document and moves it into `document` only on success, so a failure
    // leaves `document` as it was.
    Document decoded;
    decoded.width = int32_t(page.width);
    decoded.height = int32_t(page.height);
    const bool isCmyk = page.photometric == PHOTOMETRIC_SEPARATED;
    decoded.hasTransparency = page.alphaSample >= 0;
    // Four planes for CMYK or for transparency, otherwise three.
    decoded.planes = isCmyk || decoded.hasTransparency ? 4 : 3;
    decoded.imageMode = isCmyk ? 4 : 3;
    decoded.fileFormat = FileFormat::TIFF;
    decoded.xDpi = DotsPerInch(tiff.get(), TIFFTAG_XRESOLUTION);
    decoded.yDpi = DotsPerInch(tiff.get(), TIFFTAG_YRESOLUTION);
    if (!CheckImageData(tiff.get(), stream, page, error) || !AllocatePixels(decoded, error) ||
        !ReadPixels(tiff.get(), stream, page, decoded, error))
        return false;
    // Premultiplied alpha is undone after the whole page is read.
    if (page.isPremultiplied)
        UnpremultiplyColours(decoded);
    document = std::move(decoded);
    return true;
}

bool EncodeTiff(const Document& document, std::vector<uint8_t>& bytes, std::string& error)
{
    // CMYK and transparency both give four samples, RGB without transparency three.
    const bool isCmyk = document.imageMode == 4;
    const int samples = isCmyk ? 4 : document.hasTransparency ? 4 : 3;
    MemoryStream stream;
    std::vector<uint8_t> out;
    stream.output = &out;
    try {
        Tiff tiff = Open(stream, "w");
        // A failed open is reported as lack of memory, through the catch below.
        if (!tiff)
            throw std::bad_alloc();
        TIFF* t = tiff.get();
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(document.width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(document.height));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
        // zlib is asked for by name, so builds whose libtiff prefers libdeflate still write the
        // same bytes.
        TIFFSetField(t, TIFFTAG_DEFLATE_SUBCODEC, DEFLATE_SUBCODEC_ZLIB);
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, kDeflateLevel);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(isCmyk ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB));
        if (isCmyk)
            TIFFSetField(t, TIFFTAG_INKSET, uint16_t(INKSET_CMYK));
        if (!isCmyk && document.hasTransparency) {
            const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &alpha);
        }
        if (document.xDpi > 0 && document.yDpi > 0) {
            TIFFSetField(t, TIFFTAG_XRESOLUTION, float(document.xDpi));
            TIFFSetField(t, TIFFTAG_YRESOLUTION, float(document.yDpi));
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
        }
        const size_t rowBytes = size_t(document.width) * samples;
        std::vector<uint8_t> strip(rowBytes * kRowsPerStrip);
        for (int32_t y = 0; y < document.height; y += int32_t(kRowsPerStrip)) {
            const int32_t rows = std::min<int32_t>(int32_t(kRowsPerStrip), document.height - y);
            uint8_t* to = strip.data();
            for (int32_t row = 0; row < rows; ++row, to += rowBytes) {
                const uint8_t* from = document.Pixel(0, y + row);
                // A host row already laid out as the TIFF's is copied whole; otherwise the first
                // `samples` planes of each pixel are copied, CMYK turned from the host's 255 minus
                // ink back into ink.
                if (!isCmyk && samples == document.planes) {
                    std::memcpy(to, from, rowBytes);
                    continue;
                }
                uint8_t* sample = to;
                for (int32_t x = 0; x < document.width; ++x, from += document.planes)
                    for (int s = 0; s < samples; ++s)
                        *sample++ = isCmyk ? uint8_t(255 - from[s]) : from[s];
            }
            // Strip index is y / 64; the last strip may hold fewer rows. A failed strip stops the
            // loop and is judged by the error checks below.
            if (TIFFWriteEncodedStrip(t, uint32_t(y) / kRowsPerStrip, strip.data(), tmsize_t(rowBytes * rows)) < 0)
                break;
        }
        // Closing the TIFF can still record an error, so the message is checked again after
        // `reset`, and the bytes are handed over only when none was recorded.
        const bool isWritten = stream.firstError.empty() && TIFFWriteDirectory(t) && stream.firstError.empty();
        tiff.reset();
        if (!isWritten || !stream.firstError.empty()) {
            error = "the TIFF writer says \"" + (stream.firstError.empty() ? std::string("failed") : stream.firstError) + "\"";
            return false;
        }
        bytes = std::move(out);
        return true;
    } catch (const std::bad_alloc&) {
        error = "not enough memory to encode the image";
        return false;
    }
}

} // namespace pihost
