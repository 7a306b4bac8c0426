// Image files in and out of documents: the one place that knows file formats. PNG, TIFF and
// BMP are read; grey and 1-bit pages open as RGB documents of three planes, plus the
// file's transparency, if it has any, as a fourth (Document::hasTransparency). A CMYK TIFF
// opens as a CMYK document; so does a four-channel PNG or BMP in DocumentMode::CMYK, its
// channels taken as the planes the host stores. Writing gives PNG or TIFF of 8 bits a
// plane, with the document's resolution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Document.h"
#include "SafeOutput.h"

namespace pihost {

// Decodes an image held in memory; false with the reader's reason otherwise.
bool DecodeDocument(const uint8_t* bytes, size_t size, DocumentMode mode, Document& document,
                    std::string& error);
// The size an image in memory claims in its header; false when the reader knows no header.
bool ProbeImageSize(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height);
// True for a file name that ends in an extension of an image pihost reads: .png, .bmp,
// .tif or .tiff, in any case.
bool IsImageFileName(const std::string& name);
// The format a document written to `path` takes: the one its extension names (.png, .tif,
// .tiff), otherwise the one it was read from (PNG for a BMP).
FileFormat OutputFormat(const std::string& path, const Document& document);
// Encodes a document as the bytes of a file.
bool EncodeDocument(const Document& document, FileFormat format, std::vector<uint8_t>& bytes, std::string& error);

// Reads and decodes a file, stopping within a moment when `interrupted` answers true.
IoStatus ReadDocument(const std::string& path, DocumentMode mode, const InterruptCheck& interrupted,
                      Document& document, std::string& error);
// Encodes the document into `output`, in the format OutputFormat gives for its target, and
// finishes it, ready to be committed. Shared: an
// interrupted encoding runs on detached until it ends.
IoStatus WriteDocument(SafeOutput& output, std::shared_ptr<const Document> document,
                       const InterruptCheck& interrupted, std::string& error);

} // namespace pihost
