// The module's filter class: what PluginMain creates when the host's data slot is empty.
#include <new>

#include "framework/PluginEntry.h"
#include "Torvin.h"

CPSFilter* NewFilterObject() { return new (std::nothrow) CTorvin; }
