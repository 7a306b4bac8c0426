/*
 * Reads the dialog templates out of a built module file. FileBytes loads the whole file, and
 * PeResource walks the PE headers, the section table and the three levels of the resource tree
 * (type, id, first language) to copy one resource's bytes. ReadDialog then decodes those bytes as
 * an extended dialog template with its items. Every field is read through Bytes, which answers 0
 * past the end and latches isShort, so each parser checks once at the end instead of after every
 * read. DialogItem comparison and printing serve the tests' expectations.
 */
#include "DialogTemplate.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <ostream>
#include <tuple>

namespace templates {
namespace {

// Little-endian reads that never go past the end: a short file reads as zeros and sets
// `isShort`.
struct Bytes {
    // Held by reference, so the vector must outlive the reader.
    const std::vector<uint8_t>& data;
    // Mutable so that const reads can set it; once set it stays set.
    mutable bool isShort = false;

    // Joins `size` bytes lowest first: for size 2, bytes 34 12 read as 0x1234.
    uint32_t At(size_t offset, int size) const
    {
        // A read that would end past the data gives 0 and marks the reader short; a read ending
        // exactly at the end still succeeds.
        if (offset + size_t(size) > data.size()) {
            isShort = true;
            return 0;
        }
        uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= uint32_t(data[offset + size_t(i)]) << (8 * i);
        return value;
    }
    uint16_t U16(size_t offset) const { return uint16_t(At(offset, 2)); }
    uint32_t U32(size_t offset) const { return At(offset, 4); }
};

// A UTF-16 text of ASCII characters, NUL-terminated, at `at`; moves past it.
std::string Text(const Bytes& b, size_t& at)
{
    std::string text;
    for (uint16_t c = b.U16(at); c != 0 && !b.isShort; c = b.U16(at)) {
        // Units above 127 become '?', so texts compare only in their ASCII part.
        text += c < 128 ? char(c) : '?';
        at += 2;
    }
    // Steps over the terminator too; after a short read the position no longer matters, because
    // isShort already fails the caller.
    at += 2;
    return text;
}

} // namespace

bool operator==(const DialogItem& a, const DialogItem& b)
{
    // Every field except the class name goes into one tuple comparison.
    const auto fields = [](const DialogItem& i) {
        return std::tie(i.style, i.exStyle, i.x, i.y, i.cx, i.cy, i.id, i.classAtom, i.text);
    };
    // The resource compiler writes class names in capitals; the system finds a class by its
    // name in any case.
    const auto sameLetters = [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); };
    // The four-iterator std::equal also requires equal lengths, so "BUTTON" matches "button" but
    // not "butto". The cast to uint8_t keeps bytes above 127 in range for tolower.
    return fields(a) == fields(b) &&
           std::equal(a.className.begin(), a.className.end(), b.className.begin(), b.className.end(), sameLetters);
}

std::ostream& operator<<(std::ostream& out, const DialogItem& item)
{
    // The id prints as signed, so kNoId shows as -1.
    out << "{id " << int32_t(item.id) << ", class ";
    // An atom class prints in hex, and the stream stays in hex until the std::dec below.
    if (item.className.empty())
        out << "0x" << std::hex << item.classAtom;
    else
        out << item.className;
    out << std::hex << ", style 0x" << item.style << ", ex 0x" << item.exStyle << std::dec << ", at "
        << item.x << "," << item.y << " " << item.cx << "x" << item.cy << ", \"" << item.text << "\"}";
    return out;
}

// A file that cannot be opened yields iterators that are already equal, so the vector comes back
// empty.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> PeResource(const std::vector<uint8_t>& file, uint32_t type, uint32_t id)
{
    const Bytes pe{file};
    // Offset 0x3C holds the file offset of the PE signature.
    const size_t header = pe.U32(0x3C);
    if (pe.U32(header) != 0x00004550) // "PE\0\0"
        return {};
    // The COFF header follows the 4-byte signature, so its section count is at +6 and the optional
    // header's size at +20. The optional header itself begins 24 bytes in.
    const size_t sectionCount = pe.U16(header + 6);
    const size_t optional = header + 24;
    const size_t optionalSize = pe.U16(header + 20);
    if (pe.U16(optional) != 0x20B) // PE32+
        return {};
    // PE32+ data directories start 112 bytes into the optional header, 8 bytes each; the resource
    // table is entry 2, so its address is at +128.
    const uint32_t resourceRva = pe.U32(optional + 112 + 2 * 8);

    // Maps an address in the loaded image to a file offset through the 40-byte section entries:
    // address at +12, virtual size at +8, raw size at +16, raw data offset at +20. Taking the
    // larger size accepts an address inside either. A section at 0x3000 stored at 0x1600 maps
    // 0x3010 to 0x1610. The answer is SIZE_MAX when no section holds the address.
    const auto fileOffset = [&](uint32_t rva) -> size_t {
        for (size_t s = 0; s < sectionCount; ++s) {
            const size_t section = optional + optionalSize + s * 40;
            const uint32_t address = pe.U32(section + 12);
            const uint32_t size = std::max(pe.U32(section + 8), pe.U32(section + 16));
            if (rva >= address && rva < address + size)
                return pe.U32(section + 20) + (rva - address);
        }
        return SIZE_MAX;
    };
    const size_t root = fileOffset(resourceRva);
    if (root == SIZE_MAX)
        return {};
    // One level of the resource tree: the entry with this id (any, when `wanted` is 0).
    const auto find = [&](size_t directory, uint32_t wanted) -> int64_t {
        const size_t named = pe.U16(directory + 12), ids = pe.U16(directory + 14);
        for (size_t e = 0; e < named + ids; ++e) {
            const size_t entry = directory + 16 + e * 8;
            const uint32_t name = pe.U32(entry);
            if (wanted == 0 || (!(name & 0x80000000u) && name == wanted))
                return pe.U32(entry + 4);
        }
        return -1;
    };
    // The type and id levels must lead to subdirectories; the language level must lead to a data
    // entry.
    const int64_t types = find(root, type);
    if (types < 0 || !(types & 0x80000000))
        return {};
    const int64_t names = find(root + (types & 0x7FFFFFFF), id);
    if (names < 0 || !(names & 0x80000000))
        return {};
    const int64_t language = find(root + (names & 0x7FFFFFFF), 0);
    if (language < 0 || (language & 0x80000000))
        return {};
    // A data entry holds the data's address, then its size.
    const size_t dataEntry = root + size_t(language);
    const size_t data = fileOffset(pe.U32(dataEntry));
    const size_t size = pe.U32(dataEntry + 4);
    // isShort covers every header read above, any of which may have read 0 past the end; the size
    // check keeps the copy inside the file.
    if (data == SIZE_MAX || pe.isShort || data + size > file.size())
        return {};
    return std::vector<uint8_t>(file.begin() + long(data), file.begin() + long(data + size));
}

bool ReadDialog(const std::vector<uint8_t>& bytes, DialogTemplate& dialog)
{
    const Bytes b{bytes};
    // An extended template starts with version 1 and the 0xFFFF signature; the help id at offset 4
    // is skipped.
    if (b.U16(0) != 1 || b.U16(2) != 0xFFFF)
        return false;
    dialog.exStyle = b.U32(8);
    dialog.style = b.U32(12);
    const size_t count = b.U16(16);
    dialog.x = int16_t(b.U16(18));
    dialog.y = int16_t(b.U16(20));
    dialog.cx = int16_t(b.U16(22));
    dialog.cy = int16_t(b.U16(24));
    size_t at = 26;
    // A template that has either one is refused rather than skipped over.
    if (b.U16(at) != 0 || b.U16(at + 2) != 0) // no menu, the default class
        return false;
    at += 4;
    dialog.caption = Text(b, at);
    dialog.pointSize = b.U16(at);
    at += 6; // size, weight, italic and character set
    dialog.face = Text(b, at);
    // Items are appended, so a dialog passed in with items keeps them ahead of the new ones. The
    // loop stops at the first short read.
    for (size_t i = 0; i < count && !b.isShort; ++i) {
        // Each item starts on a 4-byte boundary: an offset of 61 rounds to 64.
        at = (at + 3) & ~size_t(3);
        DialogItem item{};
        // The item's help id at +0 is skipped; in the extended form the id is 4 bytes wide.
        item.exStyle = b.U32(at + 4);
        item.style = b.U32(at + 8);
        item.x = int16_t(b.U16(at + 12));
        item.y = int16_t(b.U16(at + 14));
        item.cx = int16_t(b.U16(at + 16));
        item.cy = int16_t(b.U16(at + 18));
        item.id = b.U32(at + 20);
        at += 24;
        // A class is either 0xFFFF followed by an atom, or a NUL-terminated name.
        if (b.U16(at) == 0xFFFF) {
            item.classAtom = b.U16(at + 2);
            at += 4;
        } else {
            item.className = Text(b, at);
        }
        item.text = Text(b, at);
        // A count word is followed by that many bytes; a count of 0 moves on by just 2.
        at += 2 + b.U16(at); // creation data
        dialog.items.push_back(item);
    }
    // Fields read before a short read stay in `dialog` even when this answers false.
    return !b.isShort;
}

bool ReadModuleDialog(const std::string& path, uint32_t id, DialogTemplate& dialog)
{
    // An absent resource and an unreadable file both come back empty and fail here before any
    // decoding.
    const std::vector<uint8_t> resource = PeResource(FileBytes(path), kRtDialog, id);
    return !resource.empty() && ReadDialog(resource, dialog);
}

} // namespace templates
