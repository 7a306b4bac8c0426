// pihost reads pages as colourists keep them (1-bit, grey, RGB and CMYK TIFF, strips or
// tiles, planes together or apart) exactly as their PNG equivalents, writes the format the
// output's name asks for with the page's resolution, and refuses what it cannot read with
// a reason and no output. The files are made here, through libtiff and libspng directly.
#include <gtest/gtest.h>

#include <spng.h>
#include <tiffio.h>

#include <algorithm>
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

    // A header declaring what pihost refuses, with nothing behind it that it would reach.
    auto header = [](uint16_t compression, uint16_t sampleFormat, uint16_t bits, uint16_t photometric) {
        struct Entry {
            uint16_t tag, type;
            uint32_t count, value;
        };
        const Entry entries[] = {{256, 3, 1, 4},         {257, 3, 1, 4},      {258, 3, 1, bits},
                                 {259, 3, 1, compression}, {262, 3, 1, photometric}, {273, 4, 1, 8},
                                 {277, 3, 1, 1},         {278, 3, 1, 4},      {279, 4, 1, 16},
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
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"cut short", page.substr(0, page.size() / 2), "damaged"},
        {"JPEG-compressed", header(COMPRESSION_JPEG, SAMPLEFORMAT_UINT, 8, PHOTOMETRIC_MINISBLACK), "JPEG-compressed TIFF"},
        {"32-bit float", header(COMPRESSION_NONE, SAMPLEFORMAT_IEEEFP, 32, PHOTOMETRIC_MINISBLACK), "32-bit floating-point"},
        {"CIE Lab", header(COMPRESSION_NONE, SAMPLEFORMAT_UINT, 8, PHOTOMETRIC_CIELAB), "does not read Lab TIFF"},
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

} // namespace
