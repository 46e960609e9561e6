// `tessaly-kit messages SRC OUT`: compiles a message source into a stored
// message file; `tessaly-kit messages --dump IN [OUT]` gives the source back.
// The KitMessagesSample step compiles every data/KitMessagesSample/messages/QZRMSGnn.txt into
// TW\QZRMSGnn.QZR.
#include "tools/kit.h"
#include "tools/message_writer.h"

#include "platform/platform.h"

#include <cstdio>

namespace kit {
namespace {

bool ReadText(const std::string& path, std::string& text) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool CompileFile(const std::string& in, const std::string& out) {
    std::string source, error;
    if (!ReadText(in, source)) {
        std::fprintf(stderr, "messages: cannot read %s\n", in.c_str());
        return false;
    }
    std::vector<uint8_t> stored;
    uint32_t number = 0;
    if (!CompileMessageSource(source, stored, number, error)) {
        std::fprintf(stderr, "messages: %s: %s\n", in.c_str(), error.c_str());
        return false;
    }
    if (!WriteWholeFile(out, stored)) {
        std::fprintf(stderr, "messages: cannot write %s\n", out.c_str());
        return false;
    }
    return true;
}

// The file number in a name "QZRMSGnn.*", or -1.
int FileNumberOfName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() < 8 || !isdigit(static_cast<unsigned char>(name[6])) ||
        !isdigit(static_cast<unsigned char>(name[7])))
        return -1;
    return (name[6] - '0') * 10 + (name[7] - '0');
}

int RunMessages(const Args& args) {
    if (args.size() >= 2 && args[0] == "--dump" && args.size() <= 3) {
        std::vector<uint8_t> stored;
        if (!ReadWholeFile(args[1], stored)) {
            std::fprintf(stderr, "messages: cannot read %s\n", args[1].c_str());
            return 1;
        }
        int number = FileNumberOfName(args[1]);
        std::string source;
        if (number < 0 || !DumpMessageFile(stored, static_cast<uint32_t>(number), source)) {
            std::fprintf(stderr, "messages: %s is not a message file QZRMSGnn\n", args[1].c_str());
            return 1;
        }
        if (args.size() == 3) {
            if (!WriteWholeFile(args[2], std::vector<uint8_t>(source.begin(), source.end()))) return 1;
        } else {
            std::fwrite(source.data(), 1, source.size(), stdout);
        }
        return 0;
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tessaly-kit messages SRC.txt OUT.QZR | messages --dump IN.QZR [OUT.txt]\n");
        return 2;
    }
    return CompileFile(args[0], args[1]) ? 0 : 1;
}

bool SampleMessages(const std::string& outDir, const std::string& sourceDir) {
    std::string tw = outDir + "/TW";
    if (!plat::MakeDirectory(tw)) return false;
    std::string folder = sourceDir + "/messages";
    for (const plat::DirEntry& e : plat::ListDirectory(folder, "QZRMSG??.txt")) {
        int number = FileNumberOfName(e.name);
        if (number < 0) continue;
        char name[32];
        std::snprintf(name, sizeof name, "QZRMSG%02d.QZR", number);
        if (!CompileFile(folder + "/" + e.name, tw + "/" + name)) return false;
    }
    return true;
}

Register KitMessagesReg("messages", "compile a message source: messages SRC OUT | messages --dump IN [OUT]",
                        RunMessages);
RegisterSample KitMessagesSample("messages", SampleMessages);

}  // namespace
}  // namespace kit
