// How pihost prints the codes and texts it shows: four-character codes, quoted texts and
// hexadecimal numbers, alike in listings, settings files and messages.
#pragma once

#include <cstdint>
#include <string>

namespace pihost {

// A four-character code as 'abcd', or as 0xHHHHHHHH when it is not printable.
std::string CodeText(uint32_t code);

// A text in double quotes, with quotes, backslashes and non-printing bytes escaped.
std::string QuoteText(const std::string& text);

// `value` as 0x and `digits` upper-case hexadecimal digits (more when it needs them).
std::string Hex(unsigned value, int digits);

} // namespace pihost
