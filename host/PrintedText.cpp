/*
 * Prints four-character codes, texts and numbers as single-line ASCII; the escapes QuoteText
 * writes are the ones the settings-file reader decodes, so a quoted text reads back to its bytes.
 */
#include "PrintedText.h"

#include <cstdio>

#include "hostapi/FourCC.h"

namespace pihost {

std::string CodeText(uint32_t code)
{
    const std::string text = hostapi::FourCCText(code);
    // A quote is refused as well, so the quoted form never holds a quote of its own.
    for (unsigned char ch : text)
        if (ch < 0x20 || ch >= 0x7F || ch == '\'')
            return Hex(code, 8);
    return "'" + text + "'";
}

std::string QuoteText(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += char(ch);
        } else if (ch < 0x20 || ch >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02X", ch);
            out += hex;
        } else {
            out += char(ch);
        }
    }
    return out + "\"";
}

std::string Hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%0*X", digits, value);
    return text;
}

} // namespace pihost
