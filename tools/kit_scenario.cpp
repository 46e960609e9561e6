// `tessaly-kit scenario SRC OUT`: compiles the world sources of SRC (calendar
// and persons) into scenario 1 and the person start data files in OUT.
#include "tools/kit.h"
#include "tools/scenario_writer.h"

#include <cstdio>

namespace kit {
namespace {

int RunScenario(const Args& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tessaly-kit scenario SRC OUT\n");
        return 2;
    }
    std::string error;
    if (!WriteSampleScenario(args[1], args[0], error)) {
        std::fprintf(stderr, "tessaly-kit scenario: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

bool SampleScenario(const std::string& outDir, const std::string& sourceDir) {
    std::string error;
    if (!WriteSampleScenario(outDir, sourceDir + "/world", error)) {
        std::fprintf(stderr, "scenario: %s\n", error.c_str());
        return false;
    }
    return true;
}

Register KitScenarioReg("scenario", "compile world sources into scenario 1: scenario SRC OUT", RunScenario);
RegisterSample KitScenarioSample("scenario", SampleScenario);

}  // namespace
}  // namespace kit
