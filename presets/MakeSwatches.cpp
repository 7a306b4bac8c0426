// make-swatches: writes the swatch files that pihost ships in its Presets folder.
//
//   make-swatches FOLDER
//
// Each file is written as a host writes swatch files: a version 1 section of the colours,
// then a version 2 section that repeats them with their names. The colours are flats for
// comic pages: clearly apart from each other, never near black (line art), never near white
// (the paper Torvin fills) and never the flag colour magenta, in RGB and in CMYK alike.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Swatch {
    const char* name;
    uint8_t red, green, blue;
};

struct SwatchFile {
    const char* fileName;
    std::vector<Swatch> swatches;
};

const SwatchFile kFiles[] = {
    {"Korvane Flats.aco",
     {
         {"Flat Red", 230, 80, 70},        {"Flat Sky", 70, 150, 230},      {"Flat Green", 120, 200, 80},
         {"Flat Yellow", 240, 200, 60},    {"Flat Purple", 160, 90, 210},   {"Flat Orange", 240, 140, 50},
         {"Flat Teal", 60, 200, 190},      {"Flat Rose", 210, 110, 160},    {"Flat Lavender", 150, 150, 240},
         {"Flat Tan", 200, 170, 120},      {"Flat Blue", 90, 120, 200},     {"Flat Lime", 200, 220, 90},
         {"Flat Raspberry", 220, 90, 120}, {"Flat Mint", 100, 210, 140},    {"Flat Peach", 230, 170, 140},
         {"Flat Ice", 130, 200, 230},      {"Flat Lilac", 180, 140, 210},   {"Flat Rust", 210, 130, 80},
         {"Flat Leaf", 80, 200, 110},      {"Flat Pink", 230, 120, 200},    {"Flat Olive", 150, 210, 60},
         {"Flat Ocean", 30, 110, 230},     {"Flat Sand", 220, 200, 140},    {"Flat Indigo", 120, 80, 200},
     }},
};

constexpr uint16_t kRGBSpace = 0;

void PutWord(std::string& bytes, uint32_t value)
{
    bytes += char((value >> 8) & 0xFF);
    bytes += char(value & 0xFF);
}

// A swatch's colour entry: the space and four 16-bit components, each 8-bit value v
// spread over the full range as v * 257.
void PutColour(std::string& bytes, const Swatch& swatch)
{
    PutWord(bytes, kRGBSpace);
    PutWord(bytes, swatch.red * 257u);
    PutWord(bytes, swatch.green * 257u);
    PutWord(bytes, swatch.blue * 257u);
    PutWord(bytes, 0);
}

std::string SwatchFileBytes(const std::vector<Swatch>& swatches)
{
    std::string bytes;
    PutWord(bytes, 1);
    PutWord(bytes, uint32_t(swatches.size()));
    for (const Swatch& swatch : swatches)
        PutColour(bytes, swatch);
    PutWord(bytes, 2);
    PutWord(bytes, uint32_t(swatches.size()));
    for (const Swatch& swatch : swatches) {
        PutColour(bytes, swatch);
        // The name: a 32-bit count of UTF-16 units with the terminator, the units, the
        // terminator. The names here are ASCII.
        const std::string name = swatch.name;
        const uint32_t units = uint32_t(name.size() + 1);
        PutWord(bytes, units >> 16);
        PutWord(bytes, units & 0xFFFF);
        for (char c : name)
            PutWord(bytes, uint8_t(c));
        PutWord(bytes, 0);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-swatches FOLDER\n");
        return 1;
    }
    for (const SwatchFile& file : kFiles) {
        const std::string path = std::string(argv[1]) + "/" + file.fileName;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << SwatchFileBytes(file.swatches);
        out.close();
        if (!out) {
            std::fprintf(stderr, "make-swatches: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
