/*
 * Wraps the Win32 code-page conversions in two calls: the first measures the output including its
 * terminator, the second fills a buffer of that size, and the terminator is then trimmed. Null or
 * empty input gives an empty result, and so does a failed conversion, which the measuring call
 * reports as 0.
 */
#include "WideText.h"

namespace {

std::wstring Widen(const char* text, UINT codePage, DWORD flags)
{
    if (text == nullptr || text[0] == '\0')
        return std::wstring();
    const int length = MultiByteToWideChar(codePage, flags, text, -1, nullptr, 0);
    // A length of 1 is just the terminator, and 0 is a failure, for instance an invalid sequence
    // under MB_ERR_INVALID_CHARS.
    if (length <= 1)
        return std::wstring();
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(codePage, flags, text, -1, &wide[0], length);
    wide.resize(size_t(length) - 1);
    return wide;
}

} // namespace

std::wstring WideFromNarrow(const char* text, UINT codePage) { return Widen(text, codePage, 0); }

std::wstring StrictWideFromNarrow(const char* text, UINT codePage)
{
    return Widen(text, codePage, MB_ERR_INVALID_CHARS);
}

std::string NarrowFromWide(const wchar_t* text, UINT codePage)
{
    if (text == nullptr || text[0] == L'\0')
        return std::string();
    const int length = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return std::string();
    std::string narrow(size_t(length), '\0');
    WideCharToMultiByte(codePage, 0, text, -1, &narrow[0], length, nullptr, nullptr);
    narrow.resize(size_t(length) - 1);
    return narrow;
}

bool ExactNarrowFromWide(const wchar_t* text, UINT codePage, std::string& narrow)
{
    narrow.clear();
    // Empty text converts exactly to empty text, so it counts as success.
    if (text == nullptr || text[0] == L'\0')
        return true;
    // UTF-8 takes neither the default-character question nor best-fit mapping, and fails
    // by itself on what it cannot hold (an unpaired surrogate).
    const bool isUtf8 = codePage == CP_UTF8;
    const DWORD flags = isUtf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const usedDefaultOut = isUtf8 ? nullptr : &usedDefault;
    const int length = WideCharToMultiByte(codePage, flags, text, -1, nullptr, 0, nullptr, usedDefaultOut);
    // usedDefault reports a character the code page had to replace; with best fit off, such a
    // character is not mapped to a lookalike either.
    if (length <= 1 || usedDefault)
        return false;
    narrow.assign(size_t(length), '\0');
    WideCharToMultiByte(codePage, flags, text, -1, &narrow[0], length, nullptr, usedDefaultOut);
    narrow.resize(size_t(length) - 1);
    return !usedDefault;
}
