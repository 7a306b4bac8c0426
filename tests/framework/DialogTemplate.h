// A reader of the dialog templates a built Windows module carries, of this project's own:
// it finds a resource in a PE file and decodes an extended dialog template, so that tests
// check the templates the hosts will load rather than the .rc text.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace templates {

constexpr uint32_t kRtDialog = 5;
// The system's predefined classes, as a template names them by atom.
constexpr uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82;

// The window styles the templates use, as the system's headers number them.
constexpr uint32_t kChild = 0x50000000;   // WS_CHILD | WS_VISIBLE
constexpr uint32_t kTabStop = 0x00010000; // WS_TABSTOP
constexpr uint32_t kGroup = 0x00020000;   // WS_GROUP
constexpr uint32_t kBorder = 0x00800000;  // WS_BORDER
constexpr uint32_t kDefaultButton = 0x1;  // BS_DEFPUSHBUTTON
constexpr uint32_t kAutoCheckBox = 0x3;   // BS_AUTOCHECKBOX
constexpr uint32_t kDigitsOnly = 0x2000;  // ES_NUMBER
constexpr uint32_t kScrollsAcross = 0x80; // ES_AUTOHSCROLL
constexpr uint32_t kNoId = 0xFFFFFFFF;    // -1
// Every dialog of the modules: WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
// DS_CENTER | DS_SETFONT.
constexpr uint32_t kModalDialogStyle = 0x80000000 | 0x00C00000 | 0x00080000 | 0x80 | 0x800 | 0x40;

struct DialogItem {
    uint32_t style;
    uint32_t exStyle;
    int16_t x, y, cx, cy;
    uint32_t id;
    uint16_t classAtom;    // 0 when the class is named
    std::string className; // empty when the class is an atom
    std::string text;
};

// Items compare field by field (class names in any case), and print so, for the tests'
// expectations.
bool operator==(const DialogItem& a, const DialogItem& b);
std::ostream& operator<<(std::ostream& out, const DialogItem& item);

struct DialogTemplate {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    uint16_t pointSize = 0;
    std::string face;
    std::vector<DialogItem> items;
};

// The bytes of a file; empty when it cannot be read.
std::vector<uint8_t> FileBytes(const std::string& path);

// The bytes of resource `type`/`id` (its first language) in a 64-bit PE file; empty when
// absent or when the file is damaged.
std::vector<uint8_t> PeResource(const std::vector<uint8_t>& pe, uint32_t type, uint32_t id);

// Decodes an extended dialog template without a menu or class of its own; texts hold
// ASCII (other characters read as '?'). Answers false for anything else or a short one.
bool ReadDialog(const std::vector<uint8_t>& bytes, DialogTemplate& dialog);

// Template `id` of the module file at `path`; false when it has none or it does not decode.
bool ReadModuleDialog(const std::string& path, uint32_t id, DialogTemplate& dialog);

} // namespace templates
