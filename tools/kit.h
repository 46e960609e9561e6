// The data kit's command registry. Each format's writer registers its command
// with a static kit::Register object in its own source file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* summary;
    int (*run)(const Args& args);
};

std::vector<Command>& Commands();

struct Register {
    Register(const char* name, const char* summary, int (*run)(const Args&)) {
        Commands().push_back({name, summary, run});
    }
};

// Little-endian numbers and four-letter tags appended to a file image.
inline void Put16(std::vector<unsigned char>& v, uint32_t x) {
    v.push_back(static_cast<unsigned char>(x));
    v.push_back(static_cast<unsigned char>(x >> 8));
}
inline void Put32(std::vector<unsigned char>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
inline void PutTag(std::vector<unsigned char>& v, const char* tag) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<unsigned char>(tag[i]));
}

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out);
// Writes a whole file (through a temporary file); false on failure.
bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& data);

// A whole text read as a decimal number: an optional minus sign and digits,
// nothing before or after them; false when it is not one or does not fit.
bool ParseInt(std::string_view text, int& value);

}  // namespace kit

namespace kit {

// A step of the sample data generator: writes its files into `outDir`, reading
// readable sources from `sourceDir` (data/sample).
struct SampleStep {
    const char* name;
    bool (*run)(const std::string& outDir, const std::string& sourceDir);
};
std::vector<SampleStep>& SampleSteps();

struct RegisterSample {
    RegisterSample(const char* name, bool (*run)(const std::string&, const std::string&)) {
        SampleSteps().push_back({name, run});
    }
};

}  // namespace kit
