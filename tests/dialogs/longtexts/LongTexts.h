// The texts of the LongTexts test module: an About box's 64-character buffers filled to the
// last character and beyond. UTF-8, as every product text.
#pragma once

// 63 characters, 73 bytes: shown whole.
constexpr const char* kLongProductName = u8"Flächenfüller für große Seiten – Übergänge, Maße und Ränder: 63";
// 70 characters: cut after 63.
constexpr const char* kLongVersionText = "The version text has seventy characters, seven more than the box shows";
// 62 characters, then a character of two UTF-16 units that the cut after 63 units would
// halve: it goes whole.
constexpr const char* kLongLegalNotice = u8"A legal notice of sixty-two characters, then one of two units:😀 and more";
