// pihost reads pages as colourists keep them (1-bit, grey, RGB and CMYK TIFF, strips or
// tiles, planes together or apart) exactly as their PNG equivalents, writes the format the
// output's name asks for with the page's resolution, and refuses what it cannot read with
// a reason and no output. The files are made here, through libtiff and libspng directly.
#include <gtest/gtest.h>

#include <spng.h>
#include <tiffio.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PihostCommand.h"
#include "host/ImageFile.h"

namespace {

using namespace pihosttest;

// A page of line art with three areas, as text: '#' ink, '.' paper, 'a' and 'b' colours.
const std::vector<std::string> kPage = {
    "################",
    "#......#.......#",
    "#..aa..#...bb..#",
    "#......#.......#",
    "########.......#",
    "#......#########",
    "#..............#",
    "################",
};
constexpr int kWidth = 16, kHeight = 8;

enum class Kind { Bilevel, Grey, Rgb, Rgba, Cmyk };

// Channel `c` of the page at (x, y) in the file's sense, at full scale for `bits`: for grey
// and RGB the light, for CMYK the ink.
uint32_t Sample(Kind kind, int bits, int x, int y, int c)
{
    const uint32_t full = (1u << bits) - 1;
    const char at = kPage[size_t(y)][size_t(x)];
    switch (kind) {
    case Kind::Bilevel: return at == '#' ? 0 : full;
    case Kind::Grey: return at == '#' ? 0 : at == 'a' ? full / 3 : at == 'b' ? full / 2 : full;
    case Kind::Rgb:
    case Kind::Rgba: {
        if (c == 3)
            return at == 'b' ? full / 5 : full; // some transparency in one area
        static const uint32_t a[3] = {200, 30, 90}, b[3] = {20, 160, 240};
        const uint32_t eight = at == '#' ? 0 : at == 'a' ? a[c] : at == 'b' ? b[c] : 255;
        if (bits == 8)
            return eight;
        return std::min<uint32_t>(eight * 257 + uint32_t(x * 7 + c) % 200, 65535); // low bytes vary
    }
    case Kind::Cmyk: {
        static const uint32_t a[4] = {0, 180, 200, 10}, b[4] = {220, 40, 0, 0};
        return at == '#' ? (c == 3 ? 255 : 0) : at == 'a' ? a[c] : at == 'b' ? b[c] : 0;
    }
    }
    return 0;
}

int Channels(Kind kind) { return kind == Kind::Bilevel || kind == Kind::Grey ? 1 : kind == Kind::Rgb ? 3 : 4; }

struct TiffLayout {
    uint16_t compression = COMPRESSION_LZW;
    bool isPlanar = false;
    bool isTiled = false;
    bool isMinIsWhite = false;
    float dpi = 0;
};

void WriteTiff(const std::string& path, Kind kind, int bits, const TiffLayout& layout)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    const int channels = Channels(kind);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(kWidth));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(kHeight));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(t, TIFFTAG_COMPRESSION, layout.compression);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(layout.isPlanar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    const uint16_t photometric = kind == Kind::Cmyk ? PHOTOMETRIC_SEPARATED
                                 : channels >= 3   ? PHOTOMETRIC_RGB
                                 : layout.isMinIsWhite ? PHOTOMETRIC_MINISWHITE
                                                       : PHOTOMETRIC_MINISBLACK;
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    if (kind == Kind::Rgba) {
        const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &alpha);
    }
    if (layout.dpi > 0) {
        TIFFSetField(t, TIFFTAG_XRESOLUTION, layout.dpi);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, layout.dpi);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    }
    // Tiles of 16 x 16 hold the whole page plus rows past its end; strips of 3 rows do not
    // divide its height.
    const uint32_t bandRows = layout.isTiled ? 16 : 3;
    if (layout.isTiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(16));
        TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(16));
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, bandRows);
    }
    const int perBand = layout.isPlanar ? 1 : channels;
    const size_t rowBytes = (size_t(16) * perBand * bits + 7) / 8;
    for (int plane = 0; plane < (layout.isPlanar ? channels : 1); ++plane)
        for (uint32_t y0 = 0; y0 < uint32_t(kHeight); y0 += bandRows) {
            std::vector<uint8_t> band(rowBytes * bandRows);
            for (uint32_t y = y0; y < y0 + bandRows && y < uint32_t(kHeight); ++y)
                for (int x = 0; x < kWidth; ++x)
                    for (int s = 0; s < perBand; ++s) {
                        const int c = layout.isPlanar ? plane : s;
                        uint32_t v = Sample(kind, bits, x, int(y), c);
                        if (layout.isMinIsWhite)
                            v = (1u << bits) - 1 - v;
                        const size_t index = size_t(x) * perBand + s;
                        uint8_t* row = band.data() + (y - y0) * rowBytes;
                        if (bits == 16) {
                            const uint16_t value = uint16_t(v);
                            std::memcpy(row + index * 2, &value, 2);
                        } else if (bits == 8) {
                            row[index] = uint8_t(v);
                        } else {
                            row[index / 8] |= uint8_t(v << (7 - index % 8));
                        }
                    }
            const tmsize_t size = layout.isTiled ? TIFFTileSize(t) : tmsize_t(rowBytes * std::min<uint32_t>(bandRows, kHeight - y0));
            band.resize(std::max<size_t>(band.size(), size_t(size)));
            const tmsize_t written = layout.isTiled ? TIFFWriteEncodedTile(t, TIFFComputeTile(t, 0, y0, 0, uint16_t(plane)), band.data(), size)
                                                    : TIFFWriteEncodedStrip(t, TIFFComputeStrip(t, y0, uint16_t(plane)), band.data(), size);
            ASSERT_EQ(written, size);
        }
    TIFFClose(t);
}

// The PNG a host would call the same page: grey, RGB or RGBA at the same depth; a CMYK page
// as four channels holding the planes as the host stores them (255 minus ink).
void WritePng(const std::string& path, Kind kind, int bits, double dpi)
{
    const int channels = Channels(kind);
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_ihdr header{};
    header.width = kWidth;
    header.height = kHeight;
    header.bit_depth = uint8_t(bits);
    header.color_type = channels == 1 ? SPNG_COLOR_TYPE_GRAYSCALE
                        : channels == 3 ? SPNG_COLOR_TYPE_TRUECOLOR
                                        : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(context, &header);
    if (dpi > 0) {
        spng_phys phys{uint32_t(dpi / 0.0254 + 0.5), uint32_t(dpi / 0.0254 + 0.5), 1};
        spng_set_phys(context, &phys);
    }
    const size_t rowBytes = (size_t(kWidth) * channels * bits + 7) / 8;
    std::vector<uint8_t> image(rowBytes * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c) {
                uint32_t v = Sample(kind, bits, x, y, c);
                if (kind == Kind::Cmyk)
                    v = 255 - v;
                const size_t index = size_t(x) * channels + c;
                uint8_t* row = image.data() + y * rowBytes;
                if (bits == 16) {
                    row[index * 2] = uint8_t(v >> 8); // PNG samples are big-endian
                    row[index * 2 + 1] = uint8_t(v);
                } else if (bits == 8) {
                    row[index] = uint8_t(v);
                } else {
                    row[index / 8] |= uint8_t(v << (7 - index % 8));
                }
            }
    spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
    ASSERT_EQ(spng_encode_image(context, image.data(), image.size(), SPNG_FMT_RAW, SPNG_ENCODE_FINALIZE), 0);
    size_t length = 0;
    int error = 0;
    void* bytes = spng_get_png_buffer(context, &length, &error);
    WriteBytes(path, std::string(static_cast<const char*>(bytes), length));
    std::free(bytes);
    spng_ctx_free(context);
}

// A TIFF header declaring what pihost refuses, with nothing behind it that it would reach:
// by default a 4 x 4 grey page of one 16-byte strip just after the header.
std::string TinyTiff(uint16_t compression, uint16_t sampleFormat, uint16_t bits, uint16_t photometric,
                     uint32_t side = 4, uint32_t stripBytes = 16, uint16_t samples = 1)
{
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const Entry entries[] = {{256, 4, 1, side},        {257, 4, 1, side},      {258, 3, 1, bits},
                             {259, 3, 1, compression}, {262, 3, 1, photometric}, {273, 4, 1, 8},
                             {277, 3, 1, samples},     {278, 4, 1, side},      {279, 4, 1, stripBytes},
                             {339, 3, 1, sampleFormat}};
    std::string bytes("II*\0\x08\0\0\0", 8);
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += char(value >> (8 * i));
    };
    put(sizeof entries / sizeof entries[0], 2);
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(e.count, 4);
        put(e.value, 4);
    }
    put(0, 4);
    return bytes + std::string(64, '\0');
}

// The colour of an odd page at (x, y): no two rows or columns alike.
std::array<uint8_t, 3> OddColour(int x, int y) { return {uint8_t(x * 40), uint8_t(y * 50), uint8_t(7 + x + y)}; }

// A 24-bit BMP of OddColour; a negative height stores the top row first, as some writers do.
std::string Bmp(int32_t width, int32_t height, uint32_t compression = 0)
{
    const uint32_t rows = uint32_t(std::abs(height)), rowBytes = (uint32_t(width) * 3 + 3) / 4 * 4;
    std::string b = "BM";
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            b += char(value >> (8 * i));
    };
    put(54 + rowBytes * rows, 4), put(0, 4), put(54, 4);
    put(40, 4), put(uint32_t(width), 4), put(uint32_t(height), 4), put(1, 2), put(24, 2), put(compression, 4);
    put(rowBytes * rows, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    for (uint32_t r = 0; r < rows; ++r) {
        const int y = height < 0 ? int(r) : int(rows - 1 - r);
        for (int x = 0; x < width; ++x) {
            const std::array<uint8_t, 3> rgb = OddColour(x, y);
            b += char(rgb[2]), b += char(rgb[1]), b += char(rgb[0]);
        }
        b.append(rowBytes - uint32_t(width) * 3, '\0');
    }
    return b;
}

// The same page as a BMP of runs, each pixel a palette entry of its own: RLE8 as runs of one
// pixel, RLE4 as rows of indices as they stand.
std::string RleBmp(bool isRle4)
{
    constexpr int width = 5, height = 3;
    std::string palette, runs;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::array<uint8_t, 3> rgb = OddColour(x, y);
            palette += {char(rgb[2]), char(rgb[1]), char(rgb[0]), '\0'};
        }
    for (int y = height - 1; y >= 0; --y) {
        if (isRle4) {
            runs += {'\0', char(width)};
            for (int x = 0; x < width; x += 2)
                runs += char((y * width + x) << 4 | (x + 1 < width ? y * width + x + 1 : 0));
            runs += '\0'; // three bytes of indices, padded to two words
        } else {
            for (int x = 0; x < width; ++x)
                runs += {'\1', char(y * width + x)};
        }
        runs += {'\0', '\0'};
    }
    runs += {'\0', '\1'};
    std::string b = "BM";
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            b += char(value >> (8 * i));
    };
    const uint32_t pixelsAt = 54 + uint32_t(palette.size());
    put(pixelsAt + uint32_t(runs.size()), 4), put(0, 4), put(pixelsAt, 4);
    put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(isRle4 ? 4 : 8, 2), put(isRle4 ? 2 : 1, 4);
    put(uint32_t(runs.size()), 4), put(2835, 4), put(2835, 4), put(width * height, 4), put(0, 4);
    return b + palette + runs;
}

// An 8-bit RGB PNG of OddColour, with a zTXt comment of `commentBytes` and a compressed
// colour profile of `profileBytes` if asked.
std::string Png(uint32_t width, uint32_t height, size_t commentBytes = 0, size_t profileBytes = 0)
{
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_ihdr header{};
    header.width = width;
    header.height = height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(context, &header);
    std::string comment(commentBytes, 'a'), profile(profileBytes, '\0');
    spng_text text{};
    std::strcpy(text.keyword, "Comment");
    text.type = SPNG_ZTXT;
    text.length = comment.size();
    text.text = comment.data();
    if (commentBytes > 0)
        spng_set_text(context, &text, 1);
    spng_iccp iccp{};
    std::strcpy(iccp.profile_name, "Profile");
    iccp.profile_len = profile.size();
    iccp.profile = profile.data();
    if (profileBytes > 0)
        spng_set_iccp(context, &iccp);
    std::vector<uint8_t> image;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint8_t v : OddColour(int(x), int(y)))
                image.push_back(v);
    spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
    spng_encode_image(context, image.data(), image.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t length = 0;
    int error = 0;
    void* bytes = spng_get_png_buffer(context, &length, &error);
    std::string png(static_cast<const char*>(bytes), length);
    std::free(bytes);
    spng_ctx_free(context);
    return png;
}

// A PNG holding only its header, of a page of `side` x `side`, and an empty end.
std::string PngHeaderOnly(uint32_t side)
{
    std::string png = Png(1, 1);
    for (int at : {16, 20})
        for (int i = 0; i < 4; ++i)
            png[size_t(at + i)] = char(side >> (8 * (3 - i)));
    // The header's check sum no longer fits: it is not checked before the size is.
    return png;
}

pihost::Document Read(const std::string& path, pihost::DocumentMode mode = pihost::DocumentMode::RGB)
{
    pihost::Document d;
    std::string error;
    EXPECT_EQ(pihost::ReadDocument(path, mode, {}, d, error), pihost::IoStatus::Done) << error;
    return d;
}

struct PairCase {
    const char* name;
    Kind kind;
    int bits;
    TiffLayout layout;
};

// Torvin fills the areas of each TIFF and of its PNG equivalent; the outputs must be the
// same bytes. The CMYK TIFF needs no option to open as CMYK; its PNG needs --mode cmyk.
TEST(ImageFiles, TiffPagesGiveTheSameResultsAsTheirPngEquivalents)
{
    const PairCase cases[] = {
        {"1-bit min-is-white CCITT G4", Kind::Bilevel, 1, {COMPRESSION_CCITTFAX4, false, false, true, 600}},
        {"1-bit min-is-black PackBits", Kind::Bilevel, 1, {COMPRESSION_PACKBITS, false, false, false, 0}},
        {"8-bit grey tiled", Kind::Grey, 8, {COMPRESSION_LZW, false, true, false, 300}},
        {"16-bit grey deflate", Kind::Grey, 16, {COMPRESSION_ADOBE_DEFLATE, false, false, false, 0}},
        {"8-bit RGB planes apart", Kind::Rgb, 8, {COMPRESSION_LZW, true, false, false, 600}},
        {"16-bit RGB tiled planes apart", Kind::Rgb, 16, {COMPRESSION_NONE, true, true, false, 0}},
        {"8-bit RGBA over white", Kind::Rgba, 8, {COMPRESSION_ADOBE_DEFLATE, false, false, false, 0}},
        {"8-bit CMYK", Kind::Cmyk, 8, {COMPRESSION_LZW, false, false, false, 600}},
        {"8-bit CMYK tiled planes apart", Kind::Cmyk, 8, {COMPRESSION_PACKBITS, true, true, false, 0}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tiff = Work() + "page.tif", png = Work() + "page.png";
        WriteTiff(tiff, c.kind, c.bits, c.layout);
        WritePng(png, c.kind, c.bits, c.layout.dpi);
        const std::string mode = c.kind == Kind::Cmyk ? " --mode cmyk" : "";
        const Outcome fromTiff = Pihost("run " + kDist + "/Torvin.so " + tiff + " " + Work() + "tiff-out.png");
        ASSERT_EQ(fromTiff.status, 0) << fromTiff.err;
        const Outcome fromPng = Pihost("run " + kDist + "/Torvin.so " + png + " " + Work() + "png-out.png" + mode);
        ASSERT_EQ(fromPng.status, 0) << fromPng.err;
        EXPECT_EQ(fromTiff.out, fromPng.out);
        EXPECT_TRUE(Slurp(Work() + "tiff-out.png") == Slurp(Work() + "png-out.png"));

        // Beside the filter: the pages themselves, and how each opened.
        const pihost::Document a = Read(tiff), b = Read(png, c.kind == Kind::Cmyk ? pihost::DocumentMode::CMYK
                                                                                  : pihost::DocumentMode::RGB);
        EXPECT_EQ(a.imageMode, c.kind == Kind::Cmyk ? 4 : 3);
        EXPECT_EQ(a.imageMode, b.imageMode);
        EXPECT_EQ(a.hasTransparency, c.kind == Kind::Rgba);
        EXPECT_EQ(a.hasTransparency, b.hasTransparency);
        EXPECT_TRUE(a.pixels == b.pixels);
        EXPECT_EQ(a.xDpi, c.layout.dpi);
        EXPECT_EQ(b.xDpi, c.layout.dpi);
        // Ink is black paper-side up: the top-left pixel of every page is a line.
        EXPECT_EQ(a.pixels[0], c.kind == Kind::Cmyk ? 255 : 0);
        EXPECT_EQ(a.pixels[size_t(kWidth + 1) * a.planes], 255); // paper: white, or no ink
    }
}

// The output keeps the input's format and resolution unless its name asks for another
// format; a CMYK page stays a CMYK TIFF.
TEST(ImageFiles, OutputsKeepTheFormatAndResolutionOfTheirInput)
{
    struct Case {
        const char* name;
        Kind kind;
        bool isTiffInput;
        const char* output;
        pihost::FileFormat format;
    };
    const Case cases[] = {
        {"TIFF in, TIFF out", Kind::Grey, true, "out.tif", pihost::FileFormat::TIFF},
        {"TIFF in, no extension", Kind::Rgb, true, "out", pihost::FileFormat::TIFF},
        {"TIFF in, PNG asked for", Kind::Rgb, true, "out.PNG", pihost::FileFormat::PNG},
        {"PNG in, TIFF asked for", Kind::Rgb, false, "out.tiff", pihost::FileFormat::TIFF},
        {"PNG in, PNG out", Kind::Grey, false, "out.png", pihost::FileFormat::PNG},
        {"CMYK TIFF in and out", Kind::Cmyk, true, "out.tif", pihost::FileFormat::TIFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = Work() + (c.isTiffInput ? "in.tif" : "in.png"), output = Work() + c.output;
        std::remove(output.c_str());
        if (c.isTiffInput)
            WriteTiff(input, c.kind, 8, {COMPRESSION_LZW, false, false, false, 600});
        else
            WritePng(input, c.kind, 8, 600);
        const Outcome o = Pihost("run " + kDist + "/Torvin.so " + input + " " + output);
        ASSERT_EQ(o.status, 0) << o.err;
        const std::string bytes = Slurp(output);
        EXPECT_EQ(bytes.compare(0, 4, "II*\0", 4) == 0, c.format == pihost::FileFormat::TIFF);
        const pihost::Document d = Read(output);
        EXPECT_EQ(d.fileFormat, c.format);
        EXPECT_EQ(d.xDpi, 600);
        EXPECT_EQ(d.yDpi, 600);
        EXPECT_EQ(d.imageMode, c.kind == Kind::Cmyk ? 4 : 3);
    }
}

// A batch takes a folder's files by these names: the extension decides, in any case, and
// only as the name's end.
TEST(ImageFiles, ImageFileNames)
{
    struct Case {
        const char* name;
        bool isImage;
    };
    const Case cases[] = {
        {"page.png", true},     {"PAGE.PNG", true},      {"scan.Bmp", true},      {"scan.tif", true},
        {"scan.TIFF", true},    {"notes.txt", false},    {"png", false},          {"page.png.bak", false},
        {"page.tiffs", false},  {"page_png", false},     {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pihost::IsImageFileName(c.name), c.isImage);
    }
}

// A page stored as one large strip is read row by row, a page of small strips strip by
// strip: the pixels must not tell which.
TEST(ImageFiles, APageInOneLargeStripReadsAsInSmallOnes)
{
    constexpr uint32_t width = 2600, height = 2400; // 18.7 MB of RGB: one strip is large
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t((i / 3 % width) * 7 + (i / 3 / width) * 3 + i % 3);
    auto write = [&](const std::string& path, uint32_t rowsPerStrip) {
        TIFF* t = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(t, nullptr);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, 1);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        for (uint32_t y = 0; y < height; y += rowsPerStrip) {
            const uint32_t rows = std::min(rowsPerStrip, height - y);
            ASSERT_GE(TIFFWriteEncodedStrip(t, y / rowsPerStrip, rgb.data() + size_t(y) * width * 3,
                                            tmsize_t(size_t(rows) * width * 3)),
                      0);
        }
        TIFFClose(t);
    };
    write(Work() + "one.tif", height);
    write(Work() + "many.tif", 64);
    const pihost::Document one = Read(Work() + "one.tif"), many = Read(Work() + "many.tif");
    ASSERT_EQ(one.pixels.size(), rgb.size());
    EXPECT_TRUE(one.pixels == rgb);
    EXPECT_TRUE(many.pixels == rgb);
}

// A page pihost cannot read ends the run with a reason and writes nothing.
TEST(ImageFiles, UnreadableTiffsAreRefusedWithAReasonAndNoOutput)
{
    const std::string good = Work() + "good.tif";
    WriteTiff(good, Kind::Rgb, 8, {COMPRESSION_LZW, false, false, false, 0});
    const std::string page = Slurp(good);

    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"cut short", page.substr(0, page.size() / 2), "damaged"},
        {"JPEG-compressed", TinyTiff(COMPRESSION_JPEG, SAMPLEFORMAT_UINT, 8, PHOTOMETRIC_MINISBLACK), "JPEG-compressed TIFF"},
        {"32-bit float", TinyTiff(COMPRESSION_NONE, SAMPLEFORMAT_IEEEFP, 32, PHOTOMETRIC_MINISBLACK), "32-bit floating-point"},
        {"CIE Lab", TinyTiff(COMPRESSION_NONE, SAMPLEFORMAT_UINT, 8, PHOTOMETRIC_CIELAB), "does not read Lab TIFF"},
        {"only a signature", std::string("II*\0", 4), "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = Work() + "bad.tif", output = Work() + "out.tif";
        WriteBytes(input, c.bytes);
        std::remove(output.c_str());
        const Outcome o = Pihost("run " + kDist + "/Torvin.so " + input + " " + output);
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("cannot read " + input), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
        EXPECT_FALSE(Exists(output));
    }
}

// Pages as some writers store them, and with metadata far larger than their pixels, read
// as their plain equivalents.
TEST(ImageFiles, OddButSoundPagesAreRead)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"bottom-up BMP", Bmp(5, 3)},
        {"top-down BMP", Bmp(5, -3)},
        {"RLE8 BMP", RleBmp(false)},
        {"RLE4 BMP", RleBmp(true)},
        {"PNG with a 10 KB zTXt comment", Png(5, 3, 10000)},
        {"PNG with a 1 MB compressed colour profile", Png(5, 3, 0, 1 << 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pihost::Document d;
        std::string error;
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        ASSERT_TRUE(pihost::DecodeDocument(bytes, c.bytes.size(), pihost::DocumentMode::RGB, d, error)) << error;
        ASSERT_EQ(d.width, 5);
        ASSERT_EQ(d.height, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const std::array<uint8_t, 3> rgb = OddColour(x, y);
                EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), d.Pixel(x, y))) << x << "," << y;
            }
    }
}

// Damaged pages and pages pihost does not read are refused with a reason that names what
// is wrong, before the page is allocated.
TEST(ImageFiles, DamagedAndUnreadablePagesAreRefusedWithTheirReason)
{
    const std::string bmp = Bmp(64, 64), png = Png(64, 64);
    const std::string rle8 = RleBmp(false);
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"BMP cut after 200 bytes", bmp.substr(0, 200), "the file ends before the image does"},
        {"BMP cut in its header", bmp.substr(0, 30), "the file ends before the image does"},
        {"BMP one byte short", bmp.substr(0, bmp.size() - 1), "the file ends before the image does"},
        {"RLE8 BMP cut in its runs", rle8.substr(0, rle8.size() - 3), "the file ends before the image does"},
        {"BMP holding a JPEG", Bmp(4, 4, 4), "does not read BMP files holding a JPEG"},
        {"BMP of no rows", Bmp(4, 0), "no pixels (4 x 0)"},
        {"PNG cut in its image data", png.substr(0, png.size() / 2), "the file ends before the image does"},
        {"74-byte PNG of 32767 x 32767", PngHeaderOnly(32767), "too small to hold the 32767 x 32767 pixels"},
        {"TIFF whose strip runs past the end", TinyTiff(COMPRESSION_NONE, SAMPLEFORMAT_UINT, 8,
                                                        PHOTOMETRIC_MINISBLACK, 64, 4096),
         "the file ends before the image does"},
        {"deflate TIFF of 32767 x 32767 in 16 bytes", TinyTiff(COMPRESSION_ADOBE_DEFLATE, SAMPLEFORMAT_UINT, 8,
                                                               PHOTOMETRIC_MINISBLACK, 32767),
         "too small to hold the 32767 x 32767 pixels"},
        {"YCbCr TIFF", TinyTiff(COMPRESSION_NONE, SAMPLEFORMAT_UINT, 8, PHOTOMETRIC_YCBCR, 4, 48, 3), "does not read YCbCr TIFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto mode : {pihost::DocumentMode::RGB, pihost::DocumentMode::CMYK}) {
            pihost::Document d;
            std::string error;
            const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
            EXPECT_FALSE(pihost::DecodeDocument(bytes, c.bytes.size(), mode, d, error));
            if (mode == pihost::DocumentMode::RGB) {
                EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            }
            EXPECT_TRUE(d.pixels.empty());
        }
    }
}

// Devices and pipes are not read: they may never end (/dev/zero) or never begin (a pipe
// with no writer). pihost says so and ends at once.
TEST(ImageFiles, OnlyPlainFilesAreRead)
{
    const std::string fifo = Work() + "pipe.png", output = Work() + "out.png";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& input : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(input);
        const Outcome o = Pihost("run " + kDist + "/Torvin.so " + input + " " + output);
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("cannot read " + input + ": cannot open the file: it is a device or a pipe"),
                  std::string::npos)
            << o.err;
        EXPECT_FALSE(Exists(output));
    }
    std::remove(fifo.c_str());
}

} // namespace
