/*
 * Loads a filter module in a fixed order. It opens the library, then reads and parses PIPL
 * resource 16000 and requires the filter kind and an entry point for this host's code. It reads
 * the AETE resource that the property list names only when the list declares terminology, and
 * looks up the entry point last. AcceptsDocument later checks a document's mode and filter case
 * against the parsed list.
 */
#include "LoadedModule.h"

#include <cstdint>
#include <vector>

#include "PrintedText.h"
#include "hostapi/FourCC.h"
#include "hostapi/PluginInterface.h"

namespace pihost {

bool LoadModule(const std::string& path, LoadedModule& loaded, std::string& error)
{
    if (!loaded.module.Open(path, error))
        return false;
    std::vector<uint8_t> bytes;
    if (!loaded.module.ReadResource("PIPL", 16000, bytes)) {
        error = "the module has no PIPL resource 16000";
        return false;
    }
    if (!ParsePropertyList(bytes, loaded.properties, error))
        return false;
    if (loaded.properties.kind != hostapi::FourCC("8BFM")) {
        error = "the module is not a filter (kind " + CodeText(loaded.properties.kind) + ")";
        return false;
    }
    if (loaded.properties.entryPoint.empty()) {
        const std::string own = CodeText(kNativeCodeProperty);
        // An entry point only for the other code kind means the module was built for the other
        // kind of host rather than being broken, so the reason tells the two apart.
        error = loaded.properties.otherEntryPoint.empty()
                    ? "the module's PIPL names no entry point for this host's code (" + own + ")"
                    : "the module holds no code for this host (" + own + "), only for the other kind of Windows host";
        return false;
    }
    if (loaded.properties.hasTerminology) {
        if (!loaded.module.ReadResource("AETE", loaded.properties.terminologyResource, bytes)) {
            error = "the module has no AETE resource " + std::to_string(loaded.properties.terminologyResource);
            return false;
        }
        if (!ParseTerminology(bytes, loaded.terminology, error))
            return false;
        loaded.hasTerminology = true;
    }
    // Looked up by the entry-point name taken from the property list, which is why this comes
    // after parsing.
    return loaded.module.FindEntry(loaded.properties.entryPoint, error);
}

int16_t FilterCaseOf(const Document& document) { return document.hasTransparency ? 4 : 1; }

bool AcceptsDocument(const PropertyList& properties, const Document& document, FilterCaseHandling& handling,
                     std::string& error)
{
    if (!properties.SupportsMode(document.imageMode)) {
        error = "the module does not filter documents of this mode";
        return false;
    }
    const int16_t filterCase = FilterCaseOf(document);
    // Without filter case information a module takes every case as it comes.
    handling = properties.hasFilterCases ? properties.filterCases[filterCase - 1] : FilterCaseHandling{1, 1, 0};
    // A handling of 0 means the module cannot filter that case, whether on input or on output.
    if (handling.input == 0 || handling.output == 0) {
        error = document.hasTransparency ? "the module cannot filter a layer with transparency"
                                         : "the module cannot filter this kind of document";
        return false;
    }
    return true;
}

} // namespace pihost
