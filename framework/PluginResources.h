// The two resources every module declares itself with: the plug-in property list and the
// scripting terminology. Each module describes both in one table (its terminology
// header); the bytes are built from that table, by a generator at build time for the
// Windows resource file and inside the module on Linux, where there are no resources.
#pragma once

// Resource ids, for the resource compiler and the code alike.
#define KORVANE_PIPL_RESOURCE_ID 16000
#define KORVANE_AETE_RESOURCE_ID 16000

#ifndef RC_INVOKED

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostapi/PluginInterface.h"

namespace resources {

// Handling of one filter case: input, output, and the flag byte (bit 0: the host need not
// copy the source to the destination before filtering).
struct FilterCaseInfo {
    uint8_t inputHandling;
    uint8_t outputHandling;
    uint8_t flags;
};

constexpr uint8_t kCannotFilter = 0;
constexpr uint8_t kStraightData = 1;
constexpr uint8_t kWhiteZap = 8;
constexpr uint8_t kFillMask = 9;
constexpr uint8_t kDontCopySource = 0x01;
constexpr int kFilterCaseCount = 7;

// One scripting parameter of the event.
struct TerminologyParameter {
    const char* name;
    uint32_t key;
    uint32_t type;
    const char* description;
    uint16_t flags; // bit 15 optional, 14 list, 13 enumerated, 12 changes state
};

struct PluginDescription {
    // Property list, in the order the properties are written.
    uint32_t kind;                // 'kind'
    const char* menuName;         // 'name'
    const char* category;         // 'catg'
    uint16_t interfaceMajor;      // 'vers'
    uint16_t interfaceMinor;
    const char* entryPoint;       // '8664' or 'wx86', the key of the code the module holds
    uint32_t terminologyClass;    // 'hstm': version 0, class, event, resource id, scope
    uint32_t terminologyEvent;
    int16_t terminologyResource;
    const char* terminologyScope;
    const int16_t* modes;         // 'mode': the image modes the filter accepts
    std::size_t modeCount;
    const char* enableRule;       // 'enbl'
    FilterCaseInfo filterCases[kFilterCaseCount]; // 'fici', cases 1 to 7

    // Terminology: one suite holding one event.
    const char* suiteName;
    const char* suiteDescription;
    uint32_t suiteID;
    const char* eventName;
    const char* eventDescription;
    uint32_t eventClass;
    uint32_t eventID;
    uint32_t replyType;
    uint32_t directParameterType;
    uint16_t directParameterFlags;
    const TerminologyParameter* parameters;
    std::size_t parameterCount;
};

// `codeProperty` is the key that names the entry point: kCodePropertyX64 or kCodePropertyX86,
// after the code the module is built as. Everything else is the same for both.
std::vector<uint8_t> BuildPropertyList(const PluginDescription& description,
                                       uint32_t codeProperty = kNativeCodeProperty);
std::vector<uint8_t> BuildTerminology(const PluginDescription& description);

// The bytes of resource `type` ("PIPL" or "AETE") with `id`, or empty for any other.
std::vector<uint8_t> BuildResource(const PluginDescription& description, const std::string& type,
                                   int id, uint32_t codeProperty = kNativeCodeProperty);

// For the generator: writes the two resources to the given files. 0 on success.
int WriteResourceFiles(const PluginDescription& description, const char* propertyListPath,
                       const char* terminologyPath, uint32_t codeProperty);

// The generator's whole program: GENERATOR PIPL-FILE AETE-FILE [x64|x86], the code of the
// module being built (default x64). 0 on success, 2 for a wrong command line.
int GeneratorMain(const PluginDescription& description, int argc, char** argv);

// For a module without a resource section: the bytes of a resource, built once and kept
// for the life of the module; null (size 0) for a resource the module does not have.
const unsigned char* ModuleResourceBytes(const PluginDescription& description, const char* type,
                                         int id, std::size_t* size);

} // namespace resources

#endif // RC_INVOKED
