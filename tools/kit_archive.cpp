// `tessaly-kit archive OUT.QZG MANIFEST`: writes an image archive from PNG
// pictures. The manifest has one directive a line ('# ' starts a comment):
//   first ID                 the archive's first image id (decimal or 0x hex)
//   memory                   the game reads the archive into memory whole
//   ID FILE.png FORMAT [alpha] [lz]
//                            FORMAT rgb24, rgb555 or pal8 (index 0 stands for
//                            transparent pixels); alpha keeps the PNG's alpha
//                            as an alpha plane; lz packs the image.
// Ids that no line names are gaps. PNG names are relative to the manifest.
//
// The KitArchiveSample step "pictures" draws the KitArchiveSample set's pictures from
// data/KitArchiveSample/pictures.manifest and writes them into archives.
#include "platform/platform.h"
#include "tools/archive_writer.h"
#include "tools/kit.h"
#include "tools/sample_pictures.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace kit {
namespace {

// '#' followed by a space or the end of the line starts a comment ("#8c5a2e"
// is a colour).
void StripComment(std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i + 1 == line.size() || line[i + 1] == ' ')) {
            line.resize(i);
            return;
        }
}

// Calls `each` with the words of every line that has any (and the line
// without its comment); false, with the line's number and the reason printed
// after `who`, when a line is refused (`each` throws).
template <typename Each>
bool ForEachManifestLine(std::istream& in, const std::string& who, Each&& each) {
    std::string line;
    int lineNo = 0;
    try {
        while (std::getline(in, line)) {
            ++lineNo;
            StripComment(line);
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string word; words >> word;) w.push_back(word);
            if (!w.empty()) each(w, line);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s line %d: %s\n", who.c_str(), lineNo, e.what());
        return false;
    }
    return true;
}

uint32_t ParseId(const std::string& s) { return static_cast<uint32_t>(std::stoul(s, nullptr, 0)); }

int FormatNumber(const std::string& s) {
    if (s == "rgb24") return 0;
    if (s == "rgb555") return 1;
    if (s == "pal8") return 2;
    return -1;
}

std::string DirOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The images by id, laid out from the first id with gaps between.
ArchiveSpec SpecFrom(uint32_t first, bool memory, const std::map<uint32_t, ArchiveImage>& images) {
    ArchiveSpec spec;
    spec.firstId = first;
    spec.inMemory = memory;
    if (images.empty()) return spec;
    spec.images.resize(images.rbegin()->first - first + 1);
    for (auto& slot : spec.images) slot.stored = false;
    for (const auto& [id, im] : images) spec.images[id - first] = im;
    return spec;
}

int RunArchive(const Args& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tessaly-kit archive OUT.QZG MANIFEST\n");
        return 2;
    }
    std::ifstream in(args[1]);
    if (!in) {
        std::fprintf(stderr, "tessaly-kit archive: cannot read %s\n", args[1].c_str());
        return 1;
    }
    uint32_t first = 0;
    bool memory = false, haveFirst = false;
    std::map<uint32_t, ArchiveImage> images;
    const bool read = ForEachManifestLine(
        in, "tessaly-kit archive: " + args[1], [&](const std::vector<std::string>& w, const std::string&) {
            if (w[0] == "first" && w.size() == 2) {
                first = ParseId(w[1]);
                haveFirst = true;
                return;
            }
            if (w[0] == "memory" && w.size() == 1) {
                memory = true;
                return;
            }
            if (w.size() < 3 || FormatNumber(w[2]) < 0) throw std::runtime_error("bad line");
            const uint32_t id = ParseId(w[0]);
            bool alpha = false, lz = false;
            for (size_t i = 3; i < w.size(); ++i) {
                if (w[i] == "alpha") alpha = true;
                else if (w[i] == "lz") lz = true;
                else throw std::runtime_error("unknown word " + w[i]);
            }
            uint32_t width = 0, height = 0;
            std::vector<uint8_t> rgba;
            std::string error;
            if (!ReadPngRgba(DirOf(args[1]) + "/" + w[1], width, height, rgba, &error)) throw std::runtime_error(error);
            if (!haveFirst || id < first || images.count(id)) throw std::runtime_error("id out of order or repeated");
            images[id] = ImageFromRgba(width, height, rgba, FormatNumber(w[2]), alpha, lz);
        });
    if (!read) return 1;
    std::string error;
    if (!WriteArchive(args[0], SpecFrom(first, memory, images), &error)) {
        std::fprintf(stderr, "tessaly-kit archive: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

Register KitArchiveReg("archive", "write an image archive from PNG pictures: archive OUT.QZG MANIFEST", RunArchive);

// ------------------------------------------------------------ KitArchiveSample pictures

struct SampleArchive {
    std::string path;
    uint32_t first = 0;
    bool memory = false;
    std::map<uint32_t, ArchiveImage> images;
    std::vector<std::pair<std::vector<std::string>, std::string>> lines;
};

void Add(SampleArchive& a, uint32_t id, const Canvas& c, int format, bool lz, bool alpha = false) {
    if (a.images.count(id) || id < a.first) throw std::runtime_error("image " + std::to_string(id) + " given twice");
    a.images[id] = ImageFromRgba(c.w, c.h, c.Bytes(), format, alpha, lz);
}

// The nine pieces of a nine-slice frame in the painters' order.
const PieceSides kNine[9] = {{true, false, true, false},  {true, false, false, false},  {true, false, false, true},
                             {false, false, true, false}, {false, false, false, false}, {false, false, false, true},
                             {false, true, true, false},  {false, true, false, false},  {false, true, false, true}};

void SampleLine(SampleArchive& a, const std::vector<std::string>& w, const std::string& rest) {
    const bool lz = rest.find(" lz") != std::string::npos;
    const std::string& what = w[0];
    if (what == "picture") {
        // picture ID WxH FORMAT PAINTER ARG...
        const uint32_t id = ParseId(w[1]);
        const size_t x = w[2].find('x');
        Canvas c(std::stoul(w[2].substr(0, x)), std::stoul(w[2].substr(x + 1)));
        const std::string& painter = w[4];
        const std::string arg = w.size() > 5 ? w[5] : std::string();
        if (painter == "farewell") PaintFarewell(c, arg);
        else if (painter == "panel") PaintPanel(c, ParseColour(arg), id, w.size() > 6 ? w[6] : std::string());
        else if (painter == "arrow") PaintArrowFace(c, ParseColour(arg), w.size() > 6 && w[6] == "left");
        else if (painter == "texture") PaintTexture(c, arg, ParseColour(w[7]), id, std::min(c.w, c.h));
        else if (painter == "frame") {
            // A whole skinned frame, cut in nine by the game.
            PaintFramePiece(c, PieceSides{true, true, true, true}, std::stoi(w[7]), ParseColour(arg), true, id);
        } else throw std::runtime_error("unknown painter " + painter);
        Add(a, id, c, FormatNumber(w[3]), lz);
    } else if (what == "nine" || what == "styled") {
        // nine|styled FIRST PIECE BAND COLOUR: corners and edges of PIECE
        // pixels, a band of BAND pixels; the styled frame has no centre.
        const uint32_t first = ParseId(w[1]);
        const uint32_t piece = std::stoul(w[2]);
        const int band = std::stoi(w[3]);
        const Rgba colour = ParseColour(w[4]);
        uint32_t id = first;
        for (int i = 0; i < 9; ++i) {
            if (what == "styled" && i == 4) continue;
            const PieceSides s = kNine[i];
            // Edges are 8 pixels long so that they tile often.
            const uint32_t pw = (s.left || s.right || i == 4) ? piece : 8;
            const uint32_t ph = (s.top || s.bottom || i == 4) ? piece : 8;
            Canvas c(i == 4 ? piece : pw, i == 4 ? piece : ph);
            PaintFramePiece(c, s, band, colour, i == 4, first + i);
            Add(a, id++, c, 2, lz);
        }
    } else if (what == "hslice" || what == "vslice") {
        // hslice FIRST COUNT THICKNESS COLOUR: caps and middles in turn.
        const uint32_t first = ParseId(w[1]);
        const uint32_t count = std::stoul(w[2]);
        const uint32_t thick = std::stoul(w[3]);
        const Rgba colour = ParseColour(w[4]);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t role = i % 3;  // cap, middle, cap
            const uint32_t len = role == 1 ? 8 : 12;
            if (what == "hslice") {
                Canvas c(len, thick);
                PaintPlatePiece(c, 0, len, role == 0, role == 2, colour, 0);
                Add(a, first + i, c, 2, lz);
            } else {
                Canvas c(thick, len);
                PieceSides s{role == 0, role == 2, true, true};
                PaintFramePiece(c, s, static_cast<int>(thick / 2), colour, false, first + i);
                Add(a, first + i, c, 2, lz);
            }
        }
    } else if (what == "plate") {
        // plate ID left|middle|right|whole THICKNESS COLOUR: one plate piece.
        const uint32_t id = ParseId(w[1]);
        const std::string& role = w[2];
        const uint32_t thick = std::stoul(w[3]);
        const uint32_t len = role == "middle" ? 8 : role == "whole" ? 24 : 12;
        Canvas c(len, thick);
        PaintPlatePiece(c, 0, len, role == "left" || role == "whole", role == "right" || role == "whole",
                        ParseColour(w[4]), 0);
        Add(a, id, c, 2, lz);
    } else if (what == "buttons") {
        // buttons FIRST FACES HEIGHT COLOUR [whole WIDTH]: the skin of a text
        // button style, every face side by side in each image.
        const uint32_t first = ParseId(w[1]);
        const uint32_t faces = std::stoul(w[2]);
        const uint32_t height = std::stoul(w[3]);
        const Rgba colour = ParseColour(w[4]);
        if (w.size() > 6 && w[5] == "whole") {
            const uint32_t width = std::stoul(w[6]);
            Canvas c(width * faces, height);
            for (uint32_t f = 0; f < faces; ++f)
                PaintPlatePiece(c, width * f, width, true, true, colour, static_cast<int>(f));
            Add(a, first, c, 2, lz);
            return;
        }
        for (uint32_t part = 0; part < 3; ++part) {
            const uint32_t pw = part == 1 ? 8 : 12;
            Canvas c(pw * faces, height);
            for (uint32_t f = 0; f < faces; ++f)
                PaintPlatePiece(c, pw * f, pw, part == 0, part == 2, colour, static_cast<int>(f));
            Add(a, first + part, c, 2, lz);
        }
    } else if (auto it = ManifestDirectives().find(what); it != ManifestDirectives().end()) {
        it->second(w, [&](uint32_t id, const Canvas& c, int format, bool alpha) { Add(a, id, c, format, lz, alpha); });
    } else {
        throw std::runtime_error("unknown directive " + what);
    }
}

}  // namespace

std::string& ManifestSourceDir() {
    static std::string dir = "data/KitArchiveSample";
    return dir;
}

namespace {

bool SamplePictures(const std::string& outDir, const std::string& sourceDir) {
    ManifestSourceDir() = sourceDir;
    const std::string manifest = sourceDir + "/pictures.manifest";
    std::ifstream in(manifest);
    if (!in) {
        std::fprintf(stderr, "tessaly-kit KitArchiveSample: cannot read %s\n", manifest.c_str());
        return false;
    }
    // Drawing takes a moment: archives newer than the kit and the manifest stay.
    const int64_t newest =
        std::max(plat::FileWriteTime(plat::ExecutableDir() + "/tessaly-kit"), plat::FileWriteTime(manifest));
    std::vector<SampleArchive> archives;
    const bool read = ForEachManifestLine(in, "tessaly-kit KitArchiveSample: " + manifest,
                                          [&](const std::vector<std::string>& w, const std::string& line) {
                                              if (w[0] == "archive") {
                                                  SampleArchive a;
                                                  a.path = w.at(1);
                                                  a.first = ParseId(w.at(2));
                                                  a.memory = w.size() > 3 && w[3] == "memory";
                                                  archives.push_back(a);
                                                  return;
                                              }
                                              if (archives.empty())
                                                  throw std::runtime_error("a picture before any archive");
                                              archives.back().lines.emplace_back(w, line);
                                          });
    if (!read) return false;
    for (SampleArchive& a : archives) {
        std::string path = a.path;
        for (char& ch : path)
            if (ch == '\\') ch = '/';
        std::string out = outDir;
        out += '/';
        out += path;
        plat::MakeDirectory(DirOf(out));
        const int64_t written = plat::FileWriteTime(out);
        if (written != 0 && newest != 0 && written > newest) continue;
        std::string error;
        try {
            for (const auto& [w, text] : a.lines) SampleLine(a, w, text);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tessaly-kit KitArchiveSample: %s: %s\n", a.path.c_str(), e.what());
            return false;
        }
        if (!WriteArchive(out, SpecFrom(a.first, a.memory, a.images), &error)) {
            std::fprintf(stderr, "tessaly-kit KitArchiveSample: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

RegisterSample KitArchiveSample("pictures", SamplePictures);

}  // namespace
}  // namespace kit
