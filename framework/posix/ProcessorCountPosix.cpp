/*
 * Counts online processors through sysconf, answering 0 when unknown or out of range.
 */
#include "framework/ProcessorCount.h"

#include <unistd.h>

int32_t LogicalProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 && count <= INT32_MAX ? int32_t(count) : 0;
}
