// The file formats behind ImageFile.h, one codec each, and the checks they share. Each
// decoder fills a document with its format and resolution; colour comes as the host holds
// it (8 bits a plane, RGB with an optional transparency plane, or CMYK as 255 minus ink).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Document.h"

namespace pihost {

bool IsPng(const uint8_t* bytes, size_t size);
bool DecodePng(const uint8_t* bytes, size_t size, DocumentMode mode, Document& document, std::string& error);
bool ProbePngSize(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height);
bool EncodePng(const Document& document, std::vector<uint8_t>& bytes, std::string& error);

bool IsTiff(const uint8_t* bytes, size_t size);
// A CMYK file opens as a CMYK document whatever `mode` asks.
bool DecodeTiff(const uint8_t* bytes, size_t size, DocumentMode mode, Document& document, std::string& error);
bool ProbeTiffSize(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height);
bool EncodeTiff(const Document& document, std::vector<uint8_t>& bytes, std::string& error);

bool IsBmp(const uint8_t* bytes, size_t size);
// Where a BMP's pixels end, from the start of its header; 0 when the header is not readable
// or the pixels are in runs (RLE), whose end only reading them finds.
uint64_t BmpFileBytes(const uint8_t* bytes, size_t size);
bool DecodeBmp(const uint8_t* bytes, size_t size, DocumentMode mode, Document& document, std::string& error);
bool ProbeBmpSize(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height);

// False, with the reason, for a size no host record can describe.
bool CheckDocumentSize(int64_t width, int64_t height, std::string& error);
// Sizes the document's pixels for its width, height and planes; false when memory runs out.
bool AllocatePixels(Document& document, std::string& error);

// The colour planes of each pixel back from premultiplied to straight colour, so every
// reader hands over transparency the same way.
void UnpremultiplyColours(Document& document);

} // namespace pihost
