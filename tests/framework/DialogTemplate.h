// Dialog templates read back from a built Windows module by a resource reader of the tests'
// own: the PE resource tree, then the extended template with its items.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace templates {

// Little-endian reads that never go past the end: a short file reads as zeros and sets
// `isShort`.
struct Bytes {
    std::vector<uint8_t> data;
    mutable bool isShort = false;

    uint32_t At(size_t offset, int size) const
    {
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

// The bytes of resource type/id (first language) of a PE file; empty when absent.
inline std::vector<uint8_t> PeResource(const Bytes& pe, uint32_t type, uint32_t id)
{
    const size_t header = pe.U32(0x3C);
    if (pe.U32(header) != 0x00004550) // "PE\0\0"
        return {};
    const size_t sectionCount = pe.U16(header + 6);
    const size_t optional = header + 24;
    const size_t optionalSize = pe.U16(header + 20);
    if (pe.U16(optional) != 0x20B) // PE32+
        return {};
    const uint32_t resourceRva = pe.U32(optional + 112 + 2 * 8);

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
    const int64_t types = find(root, type);
    if (types < 0 || !(types & 0x80000000))
        return {};
    const int64_t names = find(root + (types & 0x7FFFFFFF), id);
    if (names < 0 || !(names & 0x80000000))
        return {};
    const int64_t language = find(root + (names & 0x7FFFFFFF), 0);
    if (language < 0 || (language & 0x80000000))
        return {};
    const size_t dataEntry = root + size_t(language);
    const size_t data = fileOffset(pe.U32(dataEntry));
    const size_t size = pe.U32(dataEntry + 4);
    if (data == SIZE_MAX || pe.isShort || data + size > pe.data.size())
        return {};
    return std::vector<uint8_t>(pe.data.begin() + long(data), pe.data.begin() + long(data + size));
}

// An extended dialog template, as far as the modules' dialogs use it.
struct DialogItem {
    uint32_t style;
    int16_t x, y, cx, cy;
    uint32_t id;
    uint16_t classAtom;
    std::string text;
};

struct DialogTemplate {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    uint16_t pointSize = 0;
    std::string face;
    std::vector<DialogItem> items;
};

// A UTF-16 text of ASCII characters, NUL-terminated, at `at`; moves past it.
inline std::string Text(const Bytes& b, size_t& at)
{
    std::string text;
    for (uint16_t c = b.U16(at); c != 0 && !b.isShort; c = b.U16(at)) {
        text += c < 128 ? char(c) : '?';
        at += 2;
    }
    at += 2;
    return text;
}

inline bool ReadDialog(const std::vector<uint8_t>& bytes, DialogTemplate& dialog)
{
    const Bytes b{bytes};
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
    if (b.U16(at) != 0 || b.U16(at + 2) != 0) // no menu, the default class
        return false;
    at += 4;
    dialog.caption = Text(b, at);
    dialog.pointSize = b.U16(at);
    at += 6; // size, weight, italic and character set
    dialog.face = Text(b, at);
    for (size_t i = 0; i < count; ++i) {
        at = (at + 3) & ~size_t(3);
        DialogItem item;
        item.style = b.U32(at + 8);
        item.x = int16_t(b.U16(at + 12));
        item.y = int16_t(b.U16(at + 14));
        item.cx = int16_t(b.U16(at + 16));
        item.cy = int16_t(b.U16(at + 18));
        item.id = b.U32(at + 20);
        at += 24;
        if (b.U16(at) != 0xFFFF)
            return false;
        item.classAtom = b.U16(at + 2);
        at += 4;
        item.text = Text(b, at);
        at += 2 + b.U16(at); // creation data
        dialog.items.push_back(item);
    }
    return !b.isShort;
}

inline std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr uint32_t kRtDialog = 5;
// The system's control classes, as the template names them by atom.
constexpr uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kComboBox = 0x85;

// Template `id` of the module file at `path`; false when the module has none or it cannot
// be read.
inline bool ReadModuleDialog(const std::string& path, uint32_t id, DialogTemplate& dialog)
{
    const std::vector<uint8_t> resource = PeResource(Bytes{FileBytes(path)}, kRtDialog, id);
    return !resource.empty() && ReadDialog(resource, dialog);
}

// Item styles: WS_CHILD | WS_VISIBLE, with WS_TABSTOP (0x10000) for buttons and WS_GROUP
// (0x20000) for static texts, and the control's own style in the low word.
constexpr uint32_t kDefaultPushButton = 0x50010001, kPushButton = 0x50010000, kLeftText = 0x50020000;

// WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT: a modal frame
// with caption and system menu, centred by the system in the owner's monitor work area.
constexpr uint32_t kModalDialogStyle = 0x80000000 | 0x00C00000 | 0x00080000 | 0x80 | 0x800 | 0x40;

// A modal dialog at 0, 0 of the given size in "MS Shell Dlg" of the given point size.
inline DialogTemplate ModalDialog(const char* caption, int16_t cx, int16_t cy, uint16_t pointSize,
                                  std::vector<DialogItem> items)
{
    DialogTemplate dialog;
    dialog.style = kModalDialogStyle;
    dialog.cx = cx;
    dialog.cy = cy;
    dialog.caption = caption;
    dialog.pointSize = pointSize;
    dialog.face = "MS Shell Dlg";
    dialog.items = std::move(items);
    return dialog;
}

// Template `id` of the module file at `path` against `expected`: the dialog's style, place,
// size, caption and font, then each item's id, class, style, text, place and size in order.
inline void ExpectModuleDialog(const std::string& path, uint32_t id, const DialogTemplate& expected)
{
    DialogTemplate dialog;
    ASSERT_TRUE(ReadModuleDialog(path, id, dialog));
    EXPECT_EQ(dialog.caption, expected.caption);
    EXPECT_EQ(dialog.style, expected.style);
    EXPECT_EQ(dialog.exStyle, expected.exStyle);
    EXPECT_EQ((std::vector<int>{dialog.x, dialog.y, dialog.cx, dialog.cy}),
              (std::vector<int>{expected.x, expected.y, expected.cx, expected.cy}));
    EXPECT_EQ(dialog.pointSize, expected.pointSize);
    EXPECT_EQ(dialog.face, expected.face);
    ASSERT_EQ(dialog.items.size(), expected.items.size());
    for (size_t i = 0; i < dialog.items.size(); ++i) {
        const DialogItem& item = dialog.items[i];
        const DialogItem& want = expected.items[i];
        SCOPED_TRACE("item " + std::to_string(i) + ", id " + std::to_string(int32_t(want.id)));
        EXPECT_EQ(item.id, want.id);
        EXPECT_EQ(item.classAtom, want.classAtom);
        EXPECT_EQ(item.style, want.style);
        EXPECT_EQ(item.text, want.text);
        EXPECT_EQ((std::vector<int>{item.x, item.y, item.cx, item.cy}),
                  (std::vector<int>{want.x, want.y, want.cx, want.cy}));
    }
}

} // namespace templates
