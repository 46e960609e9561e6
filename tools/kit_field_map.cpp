// "FWarAttr.qzr", the eleven battlefields, from readable grids:
// `fieldmap SRCDIR OUT` reads SRCDIR/layout00.txt .. layout10.txt;
// `fieldmap --dump IN [OUTDIR]` writes the grids back.
#include "tools/kit.h"

#include "fieldbattle/field_map.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kit {

namespace {

// Side of a battlefield. Cell (x, y) is stored at N * x + y, column by column, while the text
// grids run row by row; the code below swaps between the two.
constexpr int N = 30;

// Zone 12 prints as '.', the mark ReadGrid skips, so a cell dumped that way gets no zone bit when
// it is read back.
char ZoneChar(int zone) { return zone == 12 ? '.' : zone == 10 ? 'a' : static_cast<char>('0' + zone); }
// -1 marks a character that names no zone. '.' would give -1 too, so ReadGrid tests for it first.
int ZoneOfChar(char c) { return c == 'a' ? 10 : c >= '0' && c <= '9' ? c - '0' : -1; }

std::string LayoutName(const std::string& dir, int layout) {
    char name[32];
    std::snprintf(name, sizeof name, "/layout%02d.txt", layout);
    return dir + name;
}

// Reads line by line: a heading picks the section, and the lines after it fill rows from the top.
// Terrain, zones and castles go into separate steps that keep the bits already set, so the
// sections may come in either order. A section may stop before row 30; its other cells keep the
// zeros set at the start. On failure `out` may be partly filled.
bool ReadGrid(const std::string& path, FieldMapAttrRecord& out) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "fieldmap: cannot read %s\n", path.c_str());
        return false;
    }
    out = FieldMapAttrRecord{};
    std::string line;
    int section = 0, row = 0;  // 1 terrain, 2 zones
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // getline leaves the '\r' of a CRLF file, which would make a row 31 characters long and
        // hide the headings.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line == "terrain" || line == "zones") {
            section = line == "terrain" ? 1 : 2;
            row = 0;
            continue;
        }
        // Checked before the grid rows, so a castle line may stand in or outside a section, and it
        // does not move `row` on.
        if (line.rfind("castle ", 0) == 0) {
            std::istringstream words(line.substr(7));
            std::string x, y, more;
            int cx = 0, cy = 0;
            // The read into `more` has to fail: a third word on the line is an error. X and Y are
            // read as words so that ParseInt judges the whole of each.
            if (!(words >> x >> y) || (words >> more) || !ParseInt(x, cx) || !ParseInt(y, cy) || cx < 0 || cx >= N ||
                cy < 0 || cy >= N) {
                std::fprintf(stderr, "fieldmap: %s line %d: 'castle X Y' with X and Y 0..%d expected\n", path.c_str(),
                             lineNo, N - 1);
                return false;
            }
            out.cells[N * cx + cy] |= FIELD_CELL_CASTLE;
            continue;
        }
        // Refuses text before the first heading, a 31st row in a section and a row that is not
        // exactly 30 characters wide.
        if (section == 0 || row >= N || line.size() != N) {
            std::fprintf(stderr, "fieldmap: %s: bad line '%s'\n", path.c_str(), line.c_str());
            return false;
        }
        for (int x = 0; x < N; ++x) {
            // The character's place in the line is x and the line's place in the section is y:
            // character 2 of row 5 goes to cell 30 * 2 + 5 = 65.
            uint16_t& cell = out.cells[N * x + row];
            if (section == 1) {
                if (line[x] < '0' || line[x] > '7') return false;
                // Replaces the low four bits and keeps the rest, so zones read earlier survive:
                // '3' on a cell of 0x0120 gives 0x0123.
                cell = static_cast<uint16_t>((cell & ~0xF) | (line[x] - '0'));
            } else if (line[x] != '.') {
                const int zone = ZoneOfChar(line[x]);
                if (zone < 0) return false;
                // Zones are one bit each from bit 4 up: zone 0 sets 0x0010, zone 10 sets 0x4000.
                cell = static_cast<uint16_t>(cell | (1u << (4 + zone)));
            }
        }
        ++row;
    }
    return true;
}

// Reads all layouts into memory before it opens `out`, so a bad grid leaves an existing file
// alone. The records follow one another in layout order without a header.
bool WriteFile(const std::string& srcDir, const std::string& out) {
    std::vector<unsigned char> image;
    for (int layout = 0; layout < FIELD_LAYOUT_COUNT; ++layout) {
        FieldMapAttrRecord record;
        if (!ReadGrid(LayoutName(srcDir, layout), record)) return false;
        for (uint16_t cell : record.cells) Put16(image, cell);
    }
    FILE* fp = std::fopen(out.c_str(), "wb");
    if (!fp) return false;
    const bool ok = std::fwrite(image.data(), 1, image.size(), fp) == image.size();
    // fclose stands first so that the file is closed even after a short write, and because data
    // still in the buffer may fail to reach the disk only then.
    return std::fclose(fp) == 0 && ok;
}

// Writes the form ReadGrid takes: y runs down the lines and x along them, with the castles after
// both sections, one line for each.
std::string DumpGrid(const FieldMapAttrRecord& record, int layout) {
    std::ostringstream s;
    s << "# Battlefield layout " << layout << "\nterrain\n";
    for (int y = 0; y < N; ++y) {
        // The remainder keeps a cell to one character, as a row must be exactly 30 wide.
        for (int x = 0; x < N; ++x) s << static_cast<char>('0' + (record.cells[N * x + y] & 0xF) % 10);
        s << '\n';
    }
    s << "zones\n";
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) s << ZoneChar(FieldCellZone(record, x, y));
        s << '\n';
    }
    for (int x = 0; x < N; ++x)
        for (int y = 0; y < N; ++y)
            if (IsFieldCastleHex(record, x, y)) s << "castle " << x << ' ' << y << '\n';
    return s.str();
}

int RunFieldMap(const Args& args) {
    if (args.size() >= 2 && args[0] == "--dump") {
        std::ifstream in(args[1], std::ios::binary);
        if (!in) return 1;
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int layout = 0; layout < FIELD_LAYOUT_COUNT; ++layout) {
            FieldMapAttrRecord record;
            nReadFieldMapRecord(bytes.data(), bytes.size(), layout, record);
            const std::string text = DumpGrid(record, layout);
            if (args.size() > 2) {
                std::ofstream out(LayoutName(args[2], layout));
                out << text;
                // One test after the write catches both a file that did not open and a write that
                // has failed by then, since a stream that failed to open also refuses the text.
                if (!out) return 1;
            } else {
                std::fputs(text.c_str(), stdout);
            }
        }
        return 0;
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tessaly-kit fieldmap SRCDIR OUT | fieldmap --dump IN [OUTDIR]\n");
        return 2;
    }
    return WriteFile(args[0], args[1]) ? 0 : 1;
}

bool SampleFieldMaps(const std::string& out, const std::string& src) {
    return WriteFile(src + "/fieldmaps", out + "/FWarAttr.qzr");
}

}  // namespace

// Stands outside the unnamed namespace so that other parts of the kit can call it, with the same
// checks and messages as the command.
bool ReadFieldLayoutGrid(const std::string& dir, int layout, FieldMapAttrRecord& out) {
    return ReadGrid(LayoutName(dir, layout), out);
}

namespace {

Register KitFieldMapReg("fieldmap", "battlefields: fieldmap SRCDIR OUT | fieldmap --dump IN [OUTDIR]", RunFieldMap);
RegisterSample KitFieldMapSample("fieldmaps", SampleFieldMaps);

}  // namespace
}  // namespace kit
