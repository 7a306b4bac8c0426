// Reading a module's property list and scripting terminology, as a host does before it
// calls the module: the entry point, the modes and filter cases it accepts, and the names,
// keys and types of its scripting parameters. Module data is untrusted: every length and
// count is checked against the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pihost {

struct PiplProperty {
    uint32_t vendor = 0;
    uint32_t key = 0;
    int32_t id = 0;
    std::vector<uint8_t> data;
};

struct FilterCaseHandling {
    uint8_t input = 0;
    uint8_t output = 0;
    uint8_t flags = 0;
};

struct PropertyList {
    std::vector<PiplProperty> properties; // in stored order

    // Decoded from the properties above (empty / zero when absent).
    uint32_t kind = 0;
    std::string menuName;
    std::string category;
    uint16_t versionMajor = 0;
    uint16_t versionMinor = 0;
    std::string entryPoint;          // '8664' or 'wx86': for this host's kind of code (kNativeCodeProperty)
    std::string otherEntryPoint;     // for the other kind, which this host cannot call
    bool hasTerminology = false;     // 'hstm'
    uint32_t terminologyVersion = 0;
    uint32_t terminologyClass = 0;
    uint32_t terminologyEvent = 0;
    int16_t terminologyResource = 0;
    std::string terminologyScope;
    uint8_t modeBytes[4] = {};
    std::string enableRule;
    bool hasFilterCases = false;
    FilterCaseHandling filterCases[7];

    bool SupportsMode(int16_t imageMode) const;
};

struct TerminologyParameter {
    std::string name;
    uint32_t key = 0;
    uint32_t type = 0;
    std::string description;
    uint16_t flags = 0;
};

struct Terminology {
    uint8_t versionMajor = 0;
    uint8_t versionMinor = 0;
    int16_t language = 0;
    int16_t script = 0;
    std::string suiteName;
    std::string suiteDescription;
    uint32_t suiteID = 0;
    int16_t suiteLevel = 0;
    int16_t suiteVersion = 0;
    std::string eventName;
    std::string eventDescription;
    uint32_t eventClass = 0;
    uint32_t eventID = 0;
    uint32_t replyType = 0;
    std::string replyDescription;
    uint16_t replyFlags = 0;
    uint32_t directType = 0;
    std::string directDescription;
    uint16_t directFlags = 0;
    std::vector<TerminologyParameter> parameters;

    // The parameter with this name (case-insensitive) or four-character key; null if none.
    const TerminologyParameter* Find(const std::string& nameOrKey) const;
    const TerminologyParameter* FindKey(uint32_t key) const;
};

bool ParsePropertyList(const std::vector<uint8_t>& bytes, PropertyList& list, std::string& error);
bool ParseTerminology(const std::vector<uint8_t>& bytes, Terminology& terminology,
                      std::string& error);

// Readable listings for `pihost info`, one item a line.
std::string DescribePropertyList(const PropertyList& list);
std::string DescribeTerminology(const Terminology& terminology);

} // namespace pihost
