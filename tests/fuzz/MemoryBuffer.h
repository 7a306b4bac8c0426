// A read buffer over the fuzzer's bytes, in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>

class MemoryBuffer : public std::streambuf {
public:
    MemoryBuffer(const uint8_t* data, size_t size)
    {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }
};
