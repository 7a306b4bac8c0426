/*
 * Reads and writes documents as PNG, TIFF or BMP files and holds checks shared by the codecs.
 * Reading fetches the file's bytes in blocks and then recognises the format from those bytes.
 * Decoding and encoding both run through RunInterruptibly, with inputs and results held in shared
 * state. Writing picks the format from the target's extension, falling back to the document's own
 * format.
 */
#include "ImageFile.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <utility>

#include "FileRead.h"
#include "ImageCodecs.h"
#include "Interruptible.h"
#include "System.h"

namespace pihost {
namespace {

// 1 MiB, the block size read between checks of the interruption test.
constexpr size_t kReadBlockBytes = size_t(1) << 20;

// Only the text is lowered, so `ending` must be given in lower case; "photo.PNG" matches ".png".
bool EndsWith(const std::string& text, const char* ending)
{
    const size_t length = std::char_traits<char>::length(ending);
    if (text.size() < length)
        return false;
    return std::equal(text.end() - length, text.end(), ending,
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace

bool CheckDocumentSize(int64_t width, int64_t height, std::string& error)
{
    // Empty or negative sides are rejected before the size limit is checked, each with its own
    // message.
    if (width <= 0 || height <= 0) {
        error = "not a readable image: it has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    if (width > kMaxDocumentSide || height > kMaxDocumentSide) {
        error = "image is " + std::to_string(width) + " x " + std::to_string(height) +
                "; the largest side a host can pass is " + std::to_string(kMaxDocumentSide);
        return false;
    }
    return true;
}

bool AllocatePixels(Document& document, std::string& error)
{
    try {
        // The byte count is computed in size_t, and assign replaces any earlier pixels with zeros;
        // running out of memory becomes a false answer instead of an exception.
        document.pixels.assign(size_t(document.width) * size_t(document.height) * size_t(document.planes), 0);
    } catch (const std::bad_alloc&) {
        error = "not enough memory to hold the image";
        return false;
    }
    return true;
}

// Treats the last plane of each interleaved pixel as transparency and scales the others by
// 255/alpha, rounded. For example, a value of 64 with alpha 128 gives (16320 + 64) / 128 = 128;
// 200 with alpha 100 gives 510, which is clamped to 255. Alpha 0 and 255 pixels stay as they are.
void UnpremultiplyColours(Document& document)
{
    const size_t planes = size_t(document.planes);
    // Bytes left over after the last whole pixel are never touched.
    for (size_t i = 0; i + planes <= document.pixels.size(); i += planes) {
        const unsigned alpha = document.pixels[i + planes - 1];
        if (alpha == 0 || alpha == 255)
            continue;
        for (size_t p = 0; p + 1 < planes; ++p) {
            const unsigned value = (document.pixels[i + p] * 255u + alpha / 2) / alpha;
            document.pixels[i + p] = uint8_t(std::min(value, 255u));
        }
    }
}

bool DecodeDocument(const uint8_t* bytes, size_t size, DocumentMode mode, Document& document, std::string& error)
{
    // The format comes from the file's content, not its name, tried in the order PNG, TIFF, BMP.
    if (IsPng(bytes, size))
        return DecodePng(bytes, size, mode, document, error);
    if (IsTiff(bytes, size))
        return DecodeTiff(bytes, size, mode, document, error);
    if (IsBmp(bytes, size))
        return DecodeBmp(bytes, size, mode, document, error);
    error = "not a readable image: not an image format pihost reads (PNG, TIFF, BMP)";
    return false;
}

bool ProbeImageSize(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height)
{
    if (IsPng(bytes, size))
        return ProbePngSize(bytes, size, width, height);
    if (IsTiff(bytes, size))
        return ProbeTiffSize(bytes, size, width, height);
    // A BMP is probed only when its signature matches; anything unrecognised answers false.
    return IsBmp(bytes, size) && ProbeBmpSize(bytes, size, width, height);
}

bool IsImageFileName(const std::string& name)
{
    // These are the names treated as images, with case ignored.
    return EndsWith(name, ".png") || EndsWith(name, ".bmp") || EndsWith(name, ".tif") || EndsWith(name, ".tiff");
}

FileFormat OutputFormat(const std::string& path, const Document& document)
{
    if (EndsWith(path, ".png"))
        return FileFormat::PNG;
    if (EndsWith(path, ".tif") || EndsWith(path, ".tiff"))
        return FileFormat::TIFF;
    // Any other extension keeps TIFF for a document read from TIFF and writes PNG otherwise, so
    // "out.bmp" from a BMP document gets PNG bytes.
    return document.fileFormat == FileFormat::TIFF ? FileFormat::TIFF : FileFormat::PNG;
}

bool EncodeDocument(const Document& document, FileFormat format, std::vector<uint8_t>& bytes, std::string& error)
{
    // Every format other than TIFF is encoded as PNG.
    return format == FileFormat::TIFF ? EncodeTiff(document, bytes, error) : EncodePng(document, bytes, error);
}

namespace {

// Reads an image file in blocks, asking `interrupted` between them; a BMP only as far as
// its header says its pixels go.
IoStatus ReadImageFile(const std::string& path, const InterruptCheck& interrupted, std::vector<uint8_t>& bytes,
                       std::string& error)
{
    // A device or a pipe may never end, or never begin.
    if (IsSpecialFile(path)) {
        error = "it is a device or a pipe, not a plain file";
        return IoStatus::Failed;
    }
    SystemFile file;
    if (!file.OpenForReading(path, error))
        return IoStatus::Failed;
    // BmpFileBytes is passed so the reader can tell where a BMP's pixels end.
    return ReadFileBytes(file, kReadBlockBytes, UINT64_MAX, interrupted, BmpFileBytes, bytes, error);
}

} // namespace

IoStatus ReadDocument(const std::string& path, DocumentMode mode, const InterruptCheck& interrupted,
                      Document& document, std::string& error)
{
    // The bytes live in shared_ptr storage that the decoding lambda also holds, so a decoder left
    // running after an interruption still has valid input.
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    std::string reason;
    const IoStatus read = ReadImageFile(path, interrupted, *bytes, reason);
    if (read != IoStatus::Done) {
        // The reason is prefixed for every outcome other than Done, including an interrupted read.
        error = "cannot open the file: " + reason;
        return read;
    }
    // The decoder's results travel in shared state: an interrupted decoding ends on its own.
    struct Decoding {
        Document document;
        std::string error;
        bool ok = false;
    };
    auto decoding = std::make_shared<Decoding>();
    const IoStatus decoded = RunInterruptibly(
        [bytes, decoding, mode] {
            decoding->ok = DecodeDocument(bytes->data(), bytes->size(), mode, decoding->document, decoding->error);
        },
        interrupted);
    // An interrupted decoding returns without touching `document` or `error`.
    if (decoded != IoStatus::Done)
        return decoded;
    if (!decoding->ok) {
        error = decoding->error;
        return IoStatus::Failed;
    }
    // The caller's document is replaced only after a successful decoding; every earlier return
    // leaves it as it was.
    document = std::move(decoding->document);
    return IoStatus::Done;
}

IoStatus WriteDocument(SafeOutput& output, std::shared_ptr<const Document> document,
                       const InterruptCheck& interrupted, std::string& error)
{
    struct Encoding {
        std::vector<uint8_t> bytes;
        std::string error;
        bool ok = false;
    };
    auto encoding = std::make_shared<Encoding>();
    // The format is fixed from the target path before encoding, because the lambda captures the
    // format rather than the output.
    const FileFormat format = OutputFormat(output.Target(), *document);
    const IoStatus encoded = RunInterruptibly(
        [document, encoding, format] {
            encoding->ok = EncodeDocument(*document, format, encoding->bytes, encoding->error);
        },
        interrupted);
    if (encoded != IoStatus::Done)
        return encoded;
    if (!encoding->ok) {
        error = encoding->error;
        return IoStatus::Failed;
    }
    // Bytes are written only after encoding succeeds. This overload stops at Finish and, unlike
    // the path overload, does not call Commit.
    const IoStatus written = output.Write(encoding->bytes.data(), encoding->bytes.size(), interrupted, error);
    if (written != IoStatus::Done)
        return written;
    return output.Finish(error) ? IoStatus::Done : IoStatus::Failed;
}

bool WriteDocument(const std::string& path, const Document& document, std::string& error)
{
    // Encoding, writing with an empty interruption check, Finish and Commit run in order; the
    // first step that fails stops the rest and leaves its message in `error`.
    SafeOutput output(path);
    std::vector<uint8_t> bytes;
    return EncodeDocument(document, OutputFormat(path, document), bytes, error) &&
           output.Write(bytes.data(), bytes.size(), {}, error) == IoStatus::Done && output.Finish(error) &&
           output.Commit(error);
}

} // namespace pihost
