// `tessaly-kit events SRC OUTDIR`: compiles an event source into its pair of
// event files OUTDIR/event_tw/E<id>.QZE and .QZS; `tessaly-kit events --dump
// IN.QZE [OUT.txt]` turns a pair (the .QZS beside it) back into source. The
// sample step compiles every data/sample/events/*.txt.
#include "tools/event_writer.h"
#include "tools/kit.h"

#include "platform/platform.h"

#include <cstdio>

namespace kit {
namespace {

// Runs read, compile, build and write in that order and stops at the first step that fails, with
// its reason on stderr. Both images are finished in memory before a folder or file is touched, so
// a source error leaves an earlier pair as it was.
bool CompileEventFile(const std::string& in, const std::string& outDir) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(in, bytes)) {
        std::fprintf(stderr, "events: cannot read %s\n", in.c_str());
        return false;
    }
    EventSourceFile file;
    std::string error;
    if (!CompileEventSource(std::string(bytes.begin(), bytes.end()), file, error)) {
        std::fprintf(stderr, "events: %s: %s\n", in.c_str(), error.c_str());
        return false;
    }
    std::vector<uint8_t> qze, qzs;
    if (!BuildEventFiles(file, qze, qzs, error)) {
        std::fprintf(stderr, "events: %s: %s\n", in.c_str(), error.c_str());
        return false;
    }
    const std::string folder = outDir + "/event_tw";
    // The name comes from the id that CompileEventSource put in `file`, not from the name of the
    // input. Two sources with the same id therefore write the same pair, and the later one
    // replaces the earlier.
    char name[16];
    FormatEventFileName(file.id, name);
    // `outDir` comes first because `folder` lies inside it. The || chain stops at the first
    // failure, so one message serves all four steps.
    if (!plat::MakeDirectory(outDir) || !plat::MakeDirectory(folder) ||
        !WriteWholeFile(folder + "/" + name + ".QZE", qze) || !WriteWholeFile(folder + "/" + name + ".QZS", qzs)) {
        std::fprintf(stderr, "events: cannot write %s/%s\n", folder.c_str(), name);
        return false;
    }
    return true;
}

int Dump(const Args& args) {
    const std::string& qzePath = args[1];
    std::string qzsPath = qzePath;
    // Replaces just the last letter and keeps its case: "x.QZE" gives "x.QZS" and "x.qze" gives
    // "x.qzs". A path that ends in something other than 'e' gets 'S'.
    if (qzsPath.size() >= 4) qzsPath.replace(qzsPath.size() - 1, 1, qzsPath.back() == 'e' ? "s" : "S");
    std::vector<uint8_t> qze, qzs;
    if (!ReadWholeFile(qzePath, qze) || !ReadWholeFile(qzsPath, qzs)) {
        std::fprintf(stderr, "events: cannot read %s and %s\n", qzePath.c_str(), qzsPath.c_str());
        return 1;
    }
    EventSourceFile file;
    std::string error;
    if (!ReadEventFiles(qze, qzs, file, error)) {
        std::fprintf(stderr, "events: %s: %s\n", qzePath.c_str(), error.c_str());
        return 1;
    }
    const std::string source = DumpEventSource(file);
    // RunEvents lets two or three arguments through, so args[2] exists exactly when the size is 3.
    if (args.size() == 3) return WriteWholeFile(args[2], std::vector<uint8_t>(source.begin(), source.end())) ? 0 : 1;
    std::fwrite(source.data(), 1, source.size(), stdout);
    return 0;
}

int RunEvents(const Args& args) {
    // Tested before the plain form, since `--dump IN.QZE` also has two arguments and would
    // otherwise be taken as SRC and OUTDIR.
    if (args.size() >= 2 && args.size() <= 3 && args[0] == "--dump") return Dump(args);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tessaly-kit events SRC.txt OUTDIR | events --dump IN.QZE [OUT.txt]\n");
        return 2;
    }
    return CompileEventFile(args[0], args[1]) ? 0 : 1;
}

// The first source that fails ends the step. Pairs compiled before it stay on disk, and an empty
// folder counts as success.
bool SampleEvents(const std::string& outDir, const std::string& sourceDir) {
    for (const plat::DirEntry& e : plat::ListDirectory(sourceDir + "/events", "*.txt"))
        if (!CompileEventFile(sourceDir + "/events/" + e.name, outDir)) return false;
    return true;
}

Register reg("events", "compile an event source: events SRC OUTDIR | events --dump IN.QZE [OUT]", RunEvents);
RegisterSample sample("events", SampleEvents);

}  // namespace
}  // namespace kit
