// Paths between the narrow texts the filters keep (records, preferences, descriptors and
// the host's suites hold bytes) and the file system's own form, which is wide on Windows.
// Each platform layer implements these; elsewhere than on Windows a path is its bytes.
#pragma once

#include <string>

#include <boost/filesystem/path.hpp>

#include "FileOpen.h"

// `text` of `encoding` as a path; false when it is not valid in that encoding. Texts of
// CodePageOrUtf8 are taken as the system's code page.
bool PathFromText(const std::string& text, PathEncoding encoding, boost::filesystem::path& path);

// The path as a filter keeps it (PathEncoding::CodePageOrUtf8): in the system's code page
// when that holds every character, so that hosts and older records read it, otherwise in
// UTF-8. False when neither can hold it.
bool KeptTextFromPath(const boost::filesystem::path& path, std::string& text);

// The path as UTF-8, for texts that are only shown; false when it cannot be converted.
bool Utf8FromPath(const boost::filesystem::path& path, std::string& text);
