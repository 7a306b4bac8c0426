/*
 * Converts between narrow path text and boost paths through UTF-16, rejecting text the chosen code
 * page cannot represent exactly rather than substituting characters.
 */
#include "framework/PathText.h"

#include "WideText.h"

bool PathFromText(const std::string& text, PathEncoding encoding, boost::filesystem::path& path)
{
    const UINT codePage = encoding == PathEncoding::Utf8 ? CP_UTF8 : CP_ACP;
    const std::wstring wide = StrictWideFromNarrow(text.c_str(), codePage);
    // An empty result from non-empty text means the strict conversion failed.
    if (wide.empty() && !text.empty())
        return false;
    path = boost::filesystem::path(wide);
    return true;
}

bool KeptTextFromPath(const boost::filesystem::path& path, std::string& text)
{
    // The system code page is tried first; UTF-8 is the fallback.
    return ExactNarrowFromWide(path.c_str(), CP_ACP, text) || ExactNarrowFromWide(path.c_str(), CP_UTF8, text);
}

bool Utf8FromPath(const boost::filesystem::path& path, std::string& text)
{
    return ExactNarrowFromWide(path.c_str(), CP_UTF8, text);
}
