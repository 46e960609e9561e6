// `tessaly-kit messages SRC OUT`: compiles a message source into a stored
// message file; `tessaly-kit messages --dump IN [OUT]` gives the source back.
// The KitMessagesSample step compiles every data/KitMessagesSample/messages/QZRMSGnn.txt into
// TW\QZRMSGnn.QZR.
#include "tools/kit.h"
#include "tools/message_writer.h"
#include "tools/world_sources.h"

#include "platform/platform.h"
#include "world/person_profile.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace kit {
namespace {

// `text` changes only when the read succeeds. The bytes are taken as they are, with no conversion
// of encoding or line ends.
bool ReadText(const std::string& path, std::string& text) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// The ids of the texts a source gives.
std::set<uint32_t> KitMessagesSourceIds(const std::string& source) {
    std::set<uint32_t> ids;
    for (size_t at = 0; at < source.size();) {
        // find gives npos on a last line without a newline; min turns that into the end of the
        // text, and the step to end + 1 then ends the loop.
        const size_t end = std::min(source.find('\n', at), source.size());
        uint32_t id = 0;
        size_t k = at;
        while (k < end && isdigit(static_cast<unsigned char>(source[k]))) id = id * 10 + (source[k++] - '0');
        // A line counts when it starts with digits and a tab follows at once: "1001<tab>text"
        // gives 1001. Other lines are passed over without an error.
        if (k > at && k < end && source[k] == '\t') ids.insert(id);
        at = end + 1;
    }
    return ids;
}

// `extra` holds texts by id for files whose source does not give them (the
// profiles of the persons the realms raise).
bool CompileFile(const std::string& in, const std::string& out, const std::map<uint32_t, std::string>& extra = {}) {
    std::string source, error;
    if (!ReadText(in, source)) {
        std::fprintf(stderr, "messages: cannot read %s\n", in.c_str());
        return false;
    }
    if (!extra.empty()) {
        // Ids are collected before anything is appended, so a text in the source wins over one in
        // `extra` with the same id.
        const std::set<uint32_t> given = KitMessagesSourceIds(source);
        // Without this newline the first added text would run on from the last line of the source.
        if (!source.empty() && source.back() != '\n') source += '\n';
        // The additions take the same form as source lines, id, tab, text, and come in rising
        // order of id because `extra` is a sorted map. From here on they are compiled like the
        // rest.
        for (const auto& [id, text] : extra)
            if (!given.count(id)) source += std::to_string(id) + "\t" + text + "\n";
    }
    std::vector<uint8_t> stored;
    uint32_t number = 0;
    if (!CompileMessageSource(source, stored, number, error)) {
        std::fprintf(stderr, "messages: %s: %s\n", in.c_str(), error.c_str());
        return false;
    }
    // Reached only after a clean compile, so a faulty source does not overwrite an older file.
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
    // Looks at characters 6 and 7 alone: "QZRMSG07.QZR" gives 7. The letters before them are not
    // compared, and the unsigned char casts keep isdigit defined for bytes above 127.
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
        // The number is taken from the file name and handed to DumpMessageFile, so a renamed file
        // must keep its two digits to be dumped.
        int number = FileNumberOfName(args[1]);
        std::string source;
        if (number < 0 || !DumpMessageFile(stored, static_cast<uint32_t>(number), source)) {
            std::fprintf(stderr, "messages: %s is not a message file QZRMSGnn\n", args[1].c_str());
            return 1;
        }
        if (args.size() == 3) {
            if (!WriteWholeFile(args[2], std::vector<uint8_t>(source.begin(), source.end()))) return 1;
        } else {
            // Writes by length rather than as a C string, so a zero byte would not cut the output
            // short.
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
    // The profiles of the persons the realms raise join the files of their
    // messages.
    WorldSources world;
    std::string error;
    if (!ReadWorldSources(sourceDir + "/world", world, error)) {
        std::fprintf(stderr, "messages: %s\n", error.c_str());
        return false;
    }
    // Profiles grouped by file number and then by message id, the shape CompileFile takes as
    // `extra`.
    std::map<int, std::map<uint32_t, std::string>> profiles;
    for (const RaisedPerson& p : world.raised) {
        const int message = nGetProfileMessageId(CellNumber(p.row[0]));
        // The thousands give the file: message 5012 belongs to file 5. If two persons share a
        // message id, the later profile replaces the earlier.
        profiles[message / 1000][static_cast<uint32_t>(message)] = p.profile;
    }
    std::string folder = sourceDir + "/messages";
    for (const plat::DirEntry& e : plat::ListDirectory(folder, "QZRMSG??.txt")) {
        int number = FileNumberOfName(e.name);
        if (number < 0) continue;
        char name[32];
        std::snprintf(name, sizeof name, "QZRMSG%02d.QZR", number);
        // Indexing the map makes an empty entry for a file without profiles, and CompileFile then
        // compiles its source unchanged. The first failure ends the step.
        if (!CompileFile(folder + "/" + e.name, tw + "/" + name, profiles[number])) return false;
    }
    return true;
}

Register KitMessagesReg("messages", "compile a message source: messages SRC OUT | messages --dump IN [OUT]",
                        RunMessages);
RegisterSample KitMessagesSample("messages", SampleMessages);

}  // namespace
}  // namespace kit
