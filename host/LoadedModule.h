// A filter module as a host sees it before a run: loaded, its property list and scripting
// terminology read, its entry point found by the name the property list gives, and the
// question whether it filters a given document.
#pragma once

#include <string>

#include "Document.h"
#include "ModuleResources.h"
#include "PluginModule.h"

namespace pihost {

struct LoadedModule {
    PluginModule module;
    PropertyList properties;
    Terminology terminology;
    bool hasTerminology = false;
};

// False with a reason (that does not repeat the path) when the file is not a filter module.
bool LoadModule(const std::string& path, LoadedModule& loaded, std::string& error);

// The host's filter case for a document: 4 (a layer whose transparency may be edited) when it
// has a transparency plane, else 1 (an image without layers or selection).
int16_t FilterCaseOf(const Document& document);

// Whether the module filters this document: its mode among the module's modes, and its
// filter case one the module can handle in and out. `handling` gets the case's handling.
bool AcceptsDocument(const PropertyList& properties, const Document& document, FilterCaseHandling& handling,
                     std::string& error);

} // namespace pihost
