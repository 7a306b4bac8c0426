// The module's filter class: what PluginMain creates when the host's data slot is empty.
#include <new>

#include "framework/PluginEntry.h"
#include "SarvelFilter.h"

CPSFilter* NewFilterObject() { return new (std::nothrow) CSarvelFilter; }
