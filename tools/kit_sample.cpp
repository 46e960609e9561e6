// `tessaly-kit sample OUTDIR [SOURCEDIR]`: writes the sample data set into the
// program folder. Each format adds its files here as it lands.
#include "tools/kit.h"

#include "platform/platform.h"

#include <cstdio>

namespace kit {

// The steps that write the sample data set, in order; each returns false on failure.
std::vector<SampleStep>& SampleSteps() {
    static std::vector<SampleStep> steps;
    return steps;
}

namespace {

int RunSample(const Args& args) {
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: tessaly-kit sample OUTDIR [SOURCEDIR]\n");
        return 2;
    }
    const std::string& out = args[0];
    std::string src = args.size() > 1 ? args[1] : std::string("data/sample");
    if (!plat::MakeDirectory(out)) {
        std::fprintf(stderr, "tessaly-kit sample: cannot create %s\n", out.c_str());
        return 1;
    }
    for (const auto& step : SampleSteps()) {
        if (!step.run(out, src)) {
            std::fprintf(stderr, "tessaly-kit sample: step '%s' failed\n", step.name);
            return 1;
        }
    }
    // A marker that tells the program folder holds the generated sample set.
    FILE* fp = std::fopen((out + "/SAMPLE_DATA").c_str(), "w");
    if (!fp) return 1;
    std::fprintf(fp, "Orvane Tessaly sample data set, written by tessaly-kit.\n");
    std::fclose(fp);
    return 0;
}

Register KitSampleReg("sample", "write the sample data set: sample OUTDIR [SOURCEDIR]", RunSample);

}  // namespace
}  // namespace kit
