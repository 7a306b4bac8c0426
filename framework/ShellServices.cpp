/*
 * Keeps a shell path only when it fits kShellPathBufferSize with its terminator.
 */
#include "ShellServices.h"

std::string FitShellPathBuffer(const std::string& text)
{
    return text.size() < kShellPathBufferSize ? text : std::string();
}
