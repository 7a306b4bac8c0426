// Build-time generator: writes Sarvel's property list and terminology for the resource
// compiler. Usage: SarvelResourceGen PIPL-FILE AETE-FILE [x64|x86]
#include "SarvelTerminology.h"

int main(int argc, char** argv)
{
    return resources::GeneratorMain(sarvel::kPluginDescription, argc, argv);
}
