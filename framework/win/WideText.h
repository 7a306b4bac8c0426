// Conversions between the narrow texts of the framework and the system's wide texts.
#pragma once

#include <windows.h>

#include <string>

// `text` in `codePage` as UTF-16; invalid sequences follow the system's replacement rules.
std::wstring WideFromNarrow(const char* text, UINT codePage);
// The same, but empty when `text` holds a sequence that is not valid in `codePage`.
std::wstring StrictWideFromNarrow(const char* text, UINT codePage);
// `text` as narrow text of `codePage`.
std::string NarrowFromWide(const wchar_t* text, UINT codePage);
// `text` as narrow text of `codePage`, false when the code page cannot hold every
// character of it (nothing is replaced by a default character).
bool ExactNarrowFromWide(const wchar_t* text, UINT codePage, std::string& narrow);
