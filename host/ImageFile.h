// Image files in and out of documents: the one place that knows file formats. Reading
// gives RGB documents three planes plus the file's transparency, if it has any, as a
// fourth (Document::hasTransparency); CMYK documents take a four-channel file's channels
// as the planes the host stores. Writing puts every plane (at most four) into a PNG.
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
// Encodes a document as PNG bytes.
bool EncodeDocument(const Document& document, std::vector<uint8_t>& bytes, std::string& error);

// Reads and decodes a file, stopping within a moment when `interrupted` answers true.
IoStatus ReadDocument(const std::string& path, DocumentMode mode, const InterruptCheck& interrupted,
                      Document& document, std::string& error);
// Encodes the document into `output` and finishes it, ready to be committed. Shared: an
// interrupted encoding runs on detached until it ends.
IoStatus WriteDocument(SafeOutput& output, std::shared_ptr<const Document> document,
                       const InterruptCheck& interrupted, std::string& error);

// Reads a whole file in blocks, asking `interrupted` between them.
IoStatus ReadWholeFile(const std::string& path, const InterruptCheck& interrupted, std::vector<uint8_t>& bytes,
                       std::string& error);

} // namespace pihost
