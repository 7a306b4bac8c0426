// Build-time generator: writes Torvin's property list and terminology for the resource
// compiler. Usage: TorvinResourceGen PIPL-FILE AETE-FILE [x64|x86]
#include "TorvinTerminology.h"

int main(int argc, char** argv)
{
    return resources::GeneratorMain(torvin::kPluginDescription, argc, argv);
}
