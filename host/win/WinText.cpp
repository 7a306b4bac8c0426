/*
 * Converts text between UTF-8 and UTF-16 with a measuring call followed by a filling call, and
 * turns a system error code into its message. Each conversion returns empty text when the input is
 * empty or cannot be measured.
 */
#include "WinText.h"

namespace pihost {

std::wstring WideFromUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8FromWide(const wchar_t* text, int length)
{
    // A negative length means the text ends with a zero, and wcslen measures it.
    if (length < 0)
        length = int(wcslen(text));
    if (length == 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::string SystemErrorText(DWORD code)
{
    wchar_t* message = nullptr;
    // The system allocates the message buffer, and LocalFree releases it below. Language 0 leaves
    // the choice of language to the system.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = length > 0 ? Utf8FromWide(message, int(length)) : std::string();
    LocalFree(message);
    // Strips the line end and any final full stop so the message can sit inside a longer sentence.
    // Example: "Access is denied.\r\n" becomes "Access is denied". An empty result falls back to
    // the number.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "Windows error " + std::to_string(code);
    return text;
}

} // namespace pihost
