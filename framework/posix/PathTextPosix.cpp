/*
 * Each conversion copies the path's native bytes unchanged, in either direction, and reports
 * success, so no text is ever rejected here.
 */
#include "framework/PathText.h"

// Paths are bytes here, whatever their encoding.
bool PathFromText(const std::string& text, PathEncoding, boost::filesystem::path& path)
{
    path = boost::filesystem::path(text);
    return true;
}

bool KeptTextFromPath(const boost::filesystem::path& path, std::string& text)
{
    text = path.native();
    return true;
}

bool Utf8FromPath(const boost::filesystem::path& path, std::string& text)
{
    text = path.native();
    return true;
}
