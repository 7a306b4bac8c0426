#include "framework/ProcessorCount.h"

#include <windows.h>

int32_t LogicalProcessorCount()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    // Counts beyond one processor group are not reported here.
    return info.dwNumberOfProcessors <= 0x7FFFFFFF ? int32_t(info.dwNumberOfProcessors) : 0;
}
