// The module's filter class: what PluginMain creates when the host's data slot is empty.
#include <new>

#include "CloseGapsFilter.h"
#include "framework/PluginEntry.h"

CPSFilter* NewFilterObject() { return new (std::nothrow) CCloseGapsFilter; }
