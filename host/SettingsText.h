// Descriptors as text, for the pihost command line: --set NAME=VALUE assignments typed by
// the module's terminology, the recorded settings printed as name=value lines, and a
// small settings file that keeps a descriptor exactly (keys, types, nesting, order).
#pragma once

#include <string>

#include "Descriptor.h"
#include "ModuleResources.h"
#include "hostapi/PluginInterface.h"

namespace pihost {

// Parses NAME=VALUE, looks NAME up in the terminology and puts the typed value into
// `descriptor` (replacing an earlier one with the same key). Integers are decimal,
// booleans true/false/1/0, colours R,G,B (0..65535 each), paths and texts as given (in
// the system's code page for the filter).
bool ApplySetting(const Terminology& terminology, const std::string& assignment,
                  Descriptor& descriptor, std::string& error);

// One "name=value" line per item, named by the terminology (or the key when it has none);
// texts in UTF-8.
std::string DescribeSettings(const Terminology& terminology, const Descriptor& descriptor);
// The value of one item as those lines give it.
std::string DescribeValue(const DescriptorItem& item);

// The settings file: one item a line, `KEY TYPE VALUE`, codes in single quotes (or hex),
// texts in double quotes, objects as `KEY 'Objc' CLASS {` ... `}`.
std::string FormatSettingsFile(const Descriptor& descriptor);
bool ParseSettingsFile(const std::string& text, Descriptor& descriptor, std::string& error);

// A host colour (foreground, background) typed as R,G,B with 8-bit components, 0..255 each,
// as a colour picker shows them; each becomes v * 257, so that 255 is full.
bool ParseHostColour(const std::string& text, RGBColor& colour);

} // namespace pihost
