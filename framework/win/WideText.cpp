#include "WideText.h"

std::wstring WideFromNarrow(const char* text, UINT codePage)
{
    if (text == nullptr || text[0] == '\0')
        return std::wstring();
    const int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (length <= 1)
        return std::wstring();
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(codePage, 0, text, -1, &wide[0], length);
    wide.resize(size_t(length) - 1);
    return wide;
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
