// Build-time generator: writes Torvin's property list and terminology for the resource
// compiler. Usage: TorvinResourceGen PIPL-FILE AETE-FILE
#include "TorvinTerminology.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    return resources::WriteResourceFiles(torvin::kPluginDescription, argv[1], argv[2]);
}
