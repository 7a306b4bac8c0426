// A Linux module has no resource section, so the host asks the module for its property
// list and terminology by this export instead.
#include <cstddef>

#include "TorvinTerminology.h"

extern "C" KORVANE_EXPORT const unsigned char* KorvaneResource(const char* type, int id,
                                                               std::size_t* size)
{
    return resources::ModuleResourceBytes(torvin::kPluginDescription, type, id, size);
}
