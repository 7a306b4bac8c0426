// The number of logical processors, as the operating system reports it.
#pragma once

#include <cstdint>

// 0 when the system does not say.
int32_t LogicalProcessorCount();
