// Build-time generator: writes Sarvel's property list and terminology for the resource
// compiler. Usage: SarvelResourceGen PIPL-FILE AETE-FILE
#include "SarvelTerminology.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    return resources::WriteResourceFiles(sarvel::kPluginDescription, argv[1], argv[2]);
}
