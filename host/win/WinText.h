// Text conversions of the Windows side: UTF-8 inside the host, UTF-16 for the system.
#pragma once

#include <windows.h>

#include <string>

namespace pihost {

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const wchar_t* text, int length = -1);
// The system's message for an error code, without the line end.
std::string SystemErrorText(DWORD code);

} // namespace pihost
