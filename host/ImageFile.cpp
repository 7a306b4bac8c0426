#include "ImageFile.h"

#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "Interruptible.h"

// stb's PNG reader copies zero bytes from or to a null buffer (an empty first IDAT chunk),
// which the C library does not allow; its copies go through a version that skips those.
namespace {
void* CodecCopy(void* to, const void* from, size_t size) { return size == 0 ? to : std::memcpy(to, from, size); }
} // namespace
#define memcpy CodecCopy

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
// Files are read and written here, never by the codec. Of its formats only the lossless
// ones line art comes in: crafted files make the readers of the others write past their
// tables (JPEG) or overflow their sizes (PNM).
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#undef memcpy

namespace pihost {
namespace {

constexpr size_t kReadBlockBytes = size_t(1) << 20;

// The codec's terse reasons, in words a user can act on; others are shown as they are.
std::string ReaderReason()
{
    const char* reason = stbi_failure_reason();
    if (reason == nullptr)
        return "the image reader gives no reason";
    struct Known {
        const char* code;
        const char* text;
    };
    static const Known known[] = {
        {"unknown image type", "not an image format pihost reads (PNG, BMP)"},
        {"outofmem", "not enough memory to decode it"},
        {"too large", "too large for the image reader"},
        {"outofdata", "the file ends before the image does"},
        {"bad png sig", "not a PNG file"},
        {"corrupt PNG", "the PNG data is damaged"},
        {"not enough pixels", "the file ends before the image does"},
    };
    for (const Known& k : known)
        if (std::strcmp(reason, k.code) == 0)
            return k.text;
    return std::string("the image reader says \"") + reason + "\"";
}

// stb's PNG reader makes room for a chunk by its declared length before it reads the
// chunk, so a few bytes declaring gigabytes would cost that much memory. No chunk can be
// longer than what the file still holds after its header.
bool PngChunksFit(const uint8_t* bytes, size_t size)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < sizeof signature || std::memcmp(bytes, signature, sizeof signature) != 0)
        return true; // not a PNG
    for (size_t at = sizeof signature; size - at >= 8;) {
        const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length > size - at - 8)
            return false;
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0)
            break;
        at += 8 + size_t(length) + 4; // header, data, check sum
        if (at > size)
            break;
    }
    return true;
}

void AppendBytes(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
}

} // namespace

bool DecodeDocument(const uint8_t* bytes, size_t size, DocumentMode mode, Document& document,
                    std::string& error)
{
    if (size > size_t(INT_MAX)) {
        error = "the file is larger than the image reader takes (2 GB)";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, int(size), &width, &height, &channels)) {
        error = "not a readable image: " + ReaderReason();
        return false;
    }
    if (!PngChunksFit(bytes, size)) {
        error = "not a readable image: the file ends before the image does";
        return false;
    }
    // The codec takes a header of zero width or height as an image.
    if (width <= 0 || height <= 0) {
        error = "not a readable image: it has no pixels (" + std::to_string(width) + " x " +
                std::to_string(height) + ")";
        return false;
    }
    if (width > kMaxDocumentSide || height > kMaxDocumentSide) {
        error = "image is " + std::to_string(width) + " x " + std::to_string(height) +
                "; the largest side a host can pass is " + std::to_string(kMaxDocumentSide);
        return false;
    }
    if (mode == DocumentMode::CMYK && channels != 4) {
        error = "a CMYK document needs an image with four channels";
        return false;
    }
    // Grey and alpha, or RGB and alpha: the alpha channel becomes the transparency plane.
    const bool hasTransparency = mode == DocumentMode::RGB && (channels == 2 || channels == 4);
    const int planes = mode == DocumentMode::CMYK || hasTransparency ? 4 : 3;
    stbi_uc* data = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, planes);
    if (data == nullptr) {
        error = "not a readable image: " + ReaderReason();
        return false;
    }
    std::unique_ptr<stbi_uc, void (*)(void*)> owned(data, stbi_image_free);
    Document decoded;
    decoded.width = width;
    decoded.height = height;
    decoded.planes = planes;
    decoded.imageMode = mode == DocumentMode::CMYK ? 4 : 3;
    decoded.hasTransparency = hasTransparency;
    try {
        decoded.pixels.assign(data, data + size_t(width) * size_t(height) * size_t(planes));
    } catch (const std::bad_alloc&) {
        error = "not enough memory to hold the image";
        return false;
    }
    document = std::move(decoded);
    return true;
}

bool ProbeImageSize(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height)
{
    int w = 0, h = 0, channels = 0;
    if (size > size_t(INT_MAX) || !stbi_info_from_memory(bytes, int(size), &w, &h, &channels))
        return false;
    width = w;
    height = h;
    return true;
}

bool EncodeDocument(const Document& document, std::vector<uint8_t>& bytes, std::string& error)
{
    const int components = document.planes > 4 ? 4 : document.planes;
    try {
        std::vector<uint8_t> packed;
        const uint8_t* source = document.pixels.data();
        if (components != document.planes) {
            // Extra planes (such as a fifth CMYK plane) are not part of the image file.
            packed.resize(size_t(document.width) * document.height * components);
            for (size_t i = 0, n = size_t(document.width) * document.height; i < n; ++i)
                for (int k = 0; k < components; ++k)
                    packed[i * components + k] = document.pixels[i * document.planes + k];
            source = packed.data();
        }
        bytes.clear();
        if (stbi_write_png_to_func(AppendBytes, &bytes, document.width, document.height, components, source,
                                   document.width * components))
            return true;
    } catch (const std::bad_alloc&) {
    }
    error = "not enough memory to encode the image";
    return false;
}

IoStatus ReadWholeFile(const std::string& path, const InterruptCheck& interrupted, std::vector<uint8_t>& bytes,
                       std::string& error)
{
    SystemFile file;
    if (!file.OpenForReading(path, error))
        return IoStatus::Failed;
    bytes.clear();
    for (;;) {
        if (interrupted && interrupted())
            return IoStatus::Interrupted;
        const size_t at = bytes.size();
        bytes.resize(at + kReadBlockBytes);
        size_t read = 0;
        if (!file.Read(bytes.data() + at, kReadBlockBytes, read, error))
            return IoStatus::Failed;
        bytes.resize(at + read);
        if (read == 0)
            return IoStatus::Done;
    }
}

IoStatus ReadDocument(const std::string& path, DocumentMode mode, const InterruptCheck& interrupted,
                      Document& document, std::string& error)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    std::string reason;
    const IoStatus read = ReadWholeFile(path, interrupted, *bytes, reason);
    if (read != IoStatus::Done) {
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
    if (decoded != IoStatus::Done)
        return decoded;
    if (!decoding->ok) {
        error = decoding->error;
        return IoStatus::Failed;
    }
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
    const IoStatus encoded = RunInterruptibly(
        [document, encoding] { encoding->ok = EncodeDocument(*document, encoding->bytes, encoding->error); },
        interrupted);
    if (encoded != IoStatus::Done)
        return encoded;
    if (!encoding->ok) {
        error = encoding->error;
        return IoStatus::Failed;
    }
    const IoStatus written = output.Write(encoding->bytes.data(), encoding->bytes.size(), interrupted, error);
    if (written != IoStatus::Done)
        return written;
    return output.Finish(error) ? IoStatus::Done : IoStatus::Failed;
}

bool WriteDocument(const std::string& path, const Document& document, std::string& error)
{
    SafeOutput output(path);
    std::vector<uint8_t> bytes;
    return EncodeDocument(document, bytes, error) &&
           output.Write(bytes.data(), bytes.size(), {}, error) == IoStatus::Done && output.Finish(error) &&
           output.Commit(error);
}

} // namespace pihost
