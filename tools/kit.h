// The data kit's command registry. Each format's writer registers its command
// with a static kit::Register object in its own source file.
#pragma once

#include <string>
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

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out);
// Writes a whole file (through a temporary file); false on failure.
bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& data);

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
