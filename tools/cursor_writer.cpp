/*
 * Builds Windows cursor files, still (.cur) or animated (.ani), from PNG pictures or from shapes
 * drawn in code. Both sources fill a CursorPicture, which CurBytes turns into a complete cursor
 * file; AniBytes wraps several of those in a RIFF container. SampleCursor draws by testing each
 * pixel centre against a shape function through Paint. RunCursor serves the command line and
 * SampleCursors writes the drawn set, both hooked into the kit by the static objects at the end.
 */
#include "tools/cursor_writer.h"

#include "tools/archive_writer.h"
#include "tools/kit.h"

#include "platform/platform.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace kit {

namespace {

// A RIFF chunk must occupy an even number of bytes, but its size field leaves out the padding. A
// 5-byte body records size 5 and takes 14 bytes in all.
void PutChunk(std::vector<uint8_t>& o, const char* id, const std::vector<uint8_t>& body) {
    PutTag(o, id);
    Put32(o, static_cast<uint32_t>(body.size()));
    o.insert(o.end(), body.begin(), body.end());
    if (body.size() & 1) o.push_back(0);
}

}  // namespace

std::vector<uint8_t> CurBytes(const CursorPicture& p) {
    // The mask has one bit per pixel and its rows are padded to four bytes: a width of 32 needs 4
    // bytes, a width of 33 needs 8.
    const uint32_t andStride = ((p.width + 31) / 32) * 4;
    // Header, 32-bit colours and mask together; a 32 x 32 picture gives 40 + 4096 + 128 = 4264.
    const uint32_t imageBytes = 40 + p.width * p.height * 4 + andStride * p.height;
    std::vector<uint8_t> o;
    Put16(o, 0);
    Put16(o, 2);  // a cursor
    Put16(o, 1);
    // A size of 256 wraps to 0 in this byte, which is how the format expresses 256.
    o.push_back(static_cast<uint8_t>(p.width));
    o.push_back(static_cast<uint8_t>(p.height));
    o.push_back(0);
    o.push_back(0);
    // In a cursor entry the hot spot takes the place where an icon stores its planes and bit
    // count.
    Put16(o, p.hotX);
    Put16(o, p.hotY);
    Put32(o, imageBytes);
    // The image starts after the 6-byte file header and the single 16-byte directory entry.
    Put32(o, 22);
    // BITMAPINFOHEADER: the height counts the picture and its mask.
    Put32(o, 40);
    Put32(o, p.width);
    Put32(o, p.height * 2);
    Put16(o, 1);
    Put16(o, 32);
    // Compression 0 means plain pixels; the remaining zeros leave size, resolution and colour
    // counts at their defaults and complete the 40 bytes.
    for (int i = 0; i < 6; ++i) Put32(o, 0);
    // Bitmap rows run from bottom to top and pixels are stored blue, green, red, alpha. Four-byte
    // pixels need no row padding.
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            o.push_back(c[2]);
            o.push_back(c[1]);
            o.push_back(c[0]);
            o.push_back(c[3]);
        }
    for (int y = p.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(andStride, 0);
        // A set mask bit leaves the screen showing, so only fully clear pixels set it. The
        // leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < p.width; ++x)
            if (p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + 3] == 0) row[x / 8] |= 0x80 >> (x % 8);
        o.insert(o.end(), row.begin(), row.end());
    }
    return o;
}

std::vector<uint8_t> AniBytes(const std::vector<CursorPicture>& frames, uint32_t jiffies) {
    const uint32_t n = static_cast<uint32_t>(frames.size());
    std::vector<uint8_t> header;
    // The header is nine 32-bit fields, and this first one is its own size. The next two are the
    // number of frames and of steps, equal here because each frame is shown once per cycle.
    Put32(header, 36);
    Put32(header, n);
    Put32(header, n);
    // These four fields describe raw bitmap frames; they stay 0 because each frame is a cursor
    // file with its own dimensions.
    Put32(header, 0);
    Put32(header, 0);
    Put32(header, 0);
    Put32(header, 0);
    // The default time per step, in jiffies of 1/60 second. The "rate" chunk repeats it for every
    // step.
    Put32(header, jiffies);
    Put32(header, 1);  // the frames are cursor files
    std::vector<uint8_t> rate;
    for (uint32_t i = 0; i < n; ++i) Put32(rate, jiffies);
    std::vector<uint8_t> list;
    // A LIST chunk's body opens with its type, so this tag counts towards the chunk's size.
    PutTag(list, "fram");
    for (const CursorPicture& f : frames) PutChunk(list, "icon", CurBytes(f));
    std::vector<uint8_t> body;
    PutTag(body, "ACON");
    PutChunk(body, "anih", header);
    PutChunk(body, "rate", rate);
    PutChunk(body, "LIST", list);
    std::vector<uint8_t> o;
    PutTag(o, "RIFF");
    // The size covers everything after this field, including the "ACON" tag, but not the 8 bytes
    // of "RIFF" and the size itself.
    Put32(o, static_cast<uint32_t>(body.size()));
    o.insert(o.end(), body.begin(), body.end());
    return o;
}

namespace {

using Shape = std::function<bool(double, double)>;

// Fills the shape in `fill` with a dark outline one pixel wide around it.
void Paint(CursorPicture& p, const Shape& inside, const uint8_t fill[3], const uint8_t edge[3]) {
    // Tests the centre of the pixel and treats everything off the canvas as outside, so a shape
    // that runs past the canvas is outlined along its border.
    auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < p.width && y < p.height && inside(x + 0.5, y + 0.5); };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            uint8_t* d = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            if (in(x, y)) {
                // The outline uses pixels of the shape that touch the outside on one of four
                // sides, so it does not widen the shape. Pixels outside are left alone, which lets
                // a second Paint add to the first.
                const bool border = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
                const uint8_t* c = border ? edge : fill;
                d[0] = c[0], d[1] = c[1], d[2] = c[2], d[3] = 255;
            }
        }
}

// Counts the edges crossed by a ray going right from the point; an odd number means inside.
// Starting j at the last point includes the closing edge.
bool InPolygon(const std::vector<std::pair<double, double>>& pts, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const auto [xi, yi] = pts[i];
        const auto [xj, yj] = pts[j];
        // Comparing with > on both ends counts a shared corner once and skips horizontal edges, so
        // the division never has a zero divisor.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// The points are taken by value, so the caller's outline stays unturned. With y growing downwards
// a positive angle turns clockwise: a quarter turn about (16, 16) moves (16, 2) to (30, 16).
std::vector<std::pair<double, double>> Rotated(std::vector<std::pair<double, double>> pts, double angle, double cx,
                                               double cy) {
    for (auto& [x, y] : pts) {
        const double dx = x - cx, dy = y - cy;
        x = cx + dx * std::cos(angle) - dy * std::sin(angle);
        y = cy + dx * std::sin(angle) + dy * std::cos(angle);
    }
    return pts;
}

}  // namespace

// Expects kinds 1 to 20; only kind 3 uses `frame`.
CursorPicture SampleCursor(int kind, int frame) {
    CursorPicture p;
    // The canvas begins fully transparent, and Paint sets alpha to 255 only where the shape lies.
    p.rgba.assign(size_t{32} * 32 * 4, 0);
    const uint8_t cream[3] = {246, 236, 210}, ink[3] = {40, 28, 20}, gold[3] = {214, 168, 64}, red[3] = {176, 40, 32},
                  jade[3] = {64, 150, 110};
    const std::vector<std::pair<double, double>> arrow = {{1, 1},   {1, 24},  {7, 18}, {11, 28},
                                                          {15, 26}, {11, 17}, {19, 17}};
    switch (kind) {
    case 1:
        Paint(
            p, [&](double x, double y) { return InPolygon(arrow, x, y); }, cream, ink);
        break;
    case 2:
        Paint(
            p, [&](double x, double y) { return InPolygon(arrow, x, y); }, gold, ink);
        break;
    case 3: {
        // An hourglass turning through eight frames.
        p.hotX = p.hotY = 15;
        const std::vector<std::pair<double, double>> glass = {{8, 3}, {24, 3}, {17, 16}, {24, 29}, {8, 29}, {15, 16}};
        // Each frame adds 22.5 degrees. The outline looks the same after a half turn, so going
        // from frame 7 back to frame 0 continues the rotation evenly.
        const auto turned = Rotated(glass, frame * 3.14159265 / 8, 16, 16);
        Paint(
            p, [&](double x, double y) { return InPolygon(turned, x, y); }, gold, ink);
        // Sand falls from the top half into the bottom one.
        const double level = frame / 7.0;
        Paint(
            p,
            [&](double x, double y) {
                // Turns the pixel back into the upright glass, so the sand can be tested as level
                // bands and still rotates with the glass. In frame 0 the upper band covers 6 to 15
                // and the lower is empty; by frame 7 the upper has shrunk to 14 to 15 and the
                // lower covers 18 to 28.
                const auto back = Rotated({{x, y}}, -frame * 3.14159265 / 8, 16, 16)[0];
                const double by = back.second;
                const bool top = by > 6 + 8 * level && by < 15;
                const bool bottom = by > 28 - 10 * level && by < 28;
                return InPolygon(glass, back.first, by) && (top || bottom);
            },
            red, red);
        break;
    }
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: {
        // Scroll arrows: up, then clockwise in steps of 45 degrees.
        p.hotX = p.hotY = 15;
        const std::vector<std::pair<double, double>> up = {{16, 2},  {27, 14}, {20, 14}, {20, 28},
                                                           {12, 28}, {12, 14}, {5, 14}};
        // Kind 4 stays upright; kind 6 turns by 90 degrees and points right.
        const auto turned = Rotated(up, (kind - 4) * 3.14159265 / 4, 16, 16);
        Paint(
            p, [&](double x, double y) { return InPolygon(turned, x, y); }, jade, ink);
        break;
    }
    case 12:  // a crosshair
        p.hotX = p.hotY = 15;
        Paint(
            p,
            [](double x, double y) {
                const double r = std::hypot(x - 16, y - 16);
                // A ring plus two bars. Pixel centres lie 0.5 and 1.5 from the axis, so the bars
                // are four pixels wide and keep a red core inside their outline.
                return (r > 9 && r < 13) || (std::abs(x - 16) < 1.6 && r < 15) || (std::abs(y - 16) < 1.6 && r < 15);
            },
            red, ink);
        break;
    case 13:  // a long double arrow
        p.hotX = p.hotY = 15;
        Paint(
            p,
            [](double x, double y) {
                // The shaft follows the diagonal from upper left to lower right; the two sums cut
                // a triangular head at each end.
                const double d = std::abs(x - y);
                return (d < 3 && x > 4 && x < 28) || (x + y < 14 && x < 12 && y < 12 && x > 1 && y > 1) ||
                       (x + y > 50 && x > 20 && y > 20 && x < 31 && y < 31);
            },
            gold, ink);
        break;
    case 14:  // a bow with its string
        p.hotX = 2, p.hotY = 16;
        Paint(
            p,
            [](double x, double y) {
                const double r = std::hypot(x - 2, y - 16);
                // An arc around the hot spot, an upright string near its centre and a level shaft
                // reaching right.
                return (r > 20 && r < 24 && x > 2) || (std::abs(x - 4) < 1.2 && y > 3 && y < 29) ||
                       (std::abs(y - 16) < 1.5 && x < 28);
            },
            cream, ink);
        break;
    case 15:  // a cannon ball with its fuse
        p.hotX = p.hotY = 15;
        Paint(
            p,
            [](double x, double y) {
                // The ball is a disc of radius 11; the fuse is a corner cut from a small box at
                // the upper right. Fill and edge swap their usual tones, giving the dark ball a
                // light rim.
                return std::hypot(x - 15, y - 17) < 11 || (x > 20 && x < 26 && y > 2 && y < 9 && x - y > 14);
            },
            ink, cream);
        break;
    case 16: {  // a star
        p.hotX = p.hotY = 15;
        std::vector<std::pair<double, double>> star;
        for (int i = 0; i < 10; ++i) {
            // Ten corners, 36 degrees apart, alternate between radius 14 and 6. The first lies
            // straight up at (16, 2), the next at about (19.5, 11.1).
            const double a = -3.14159265 / 2 + i * 3.14159265 / 5, r = i % 2 ? 6 : 14;
            star.emplace_back(16 + r * std::cos(a), 16 + r * std::sin(a));
        }
        Paint(
            p, [&](double x, double y) { return InPolygon(star, x, y); }, gold, red);
        break;
    }
    case 17:
    case 18:
    case 19: {  // a game piece with one to three marks
        p.hotX = 15, p.hotY = 2;
        const std::vector<std::pair<double, double>> piece = {{16, 2}, {26, 8}, {28, 30}, {4, 30}, {6, 8}};
        const int marks = kind - 16;
        Paint(
            p,
            [&](double x, double y) {
                if (!InPolygon(piece, x, y)) return false;
                // Marks are holes in the piece: these pixels stay transparent and gain an outline.
                // They are spaced 7 apart and centred on x = 16, so three marks sit at 9, 16 and
                // 23.
                for (int m = 0; m < marks; ++m)
                    if (std::hypot(x - (16 + (m - (marks - 1) / 2.0) * 7), y - 19) < 2.5) return false;
                return true;
            },
            cream, ink);
        break;
    }
    default: {  // 20: a map marker
        p.hotX = 15, p.hotY = 30;
        Paint(
            p,
            [](double x, double y) {
                const bool head = std::hypot(x - 16, y - 11) < 9;
                // At y = 11 the half width is 20 * 0.45 = 9, matching the head's radius, and it
                // narrows to nothing at y = 31, next to the hot spot.
                const bool tip = y > 11 && y < 31 && std::abs(x - 16) < (31 - y) * 0.45;
                return (head || tip) && std::hypot(x - 16, y - 11) > 3;
            },
            red, ink);
        break;
    }
    }
    return p;
}

namespace {

// Returns 0 on success, 1 when a picture cannot be used or the output cannot be written, and 2 for
// wrong arguments.
int RunCursor(const Args& args) {
    auto usage = [] {
        std::fprintf(stderr,
                     "usage: tessaly-kit cursor OUT.cur PICTURE.png HOTX HOTY\n"
                     "       tessaly-kit cursor OUT.ani HOTX HOTY JIFFIES FRAME.png...\n");
        return 2;
    };
    if (args.size() < 4) return usage();
    // The extension decides the argument layout and is compared exactly, so only a lower-case
    // ".ani" selects the animated form.
    const bool ani = args[0].size() > 4 && args[0].substr(args[0].size() - 4) == ".ani";
    auto load = [](const std::string& png, int hx, int hy, CursorPicture& p) {
        uint32_t w = 0, h = 0;
        std::string error;
        // An empty error after this test means the PNG was read but its size is out of range.
        if (!ReadPngRgba(png, w, h, p.rgba, &error) || w == 0 || h == 0 || w > 256 || h > 256) {
            std::fprintf(stderr, "tessaly-kit cursor: %s\n",
                         error.empty() ? "a cursor is 1 to 256 pixels" : error.c_str());
            return false;
        }
        p.width = static_cast<int>(w);
        p.height = static_cast<int>(h);
        p.hotX = hx;
        p.hotY = hy;
        return true;
    };
    std::vector<uint8_t> bytes;
    // std::stoi and std::stoul throw on text that is no number or does not fit, and the handler
    // answers with the usage text.
    try {
        if (!ani) {
            if (args.size() != 4) return usage();
            CursorPicture p;
            if (!load(args[1], std::stoi(args[2]), std::stoi(args[3]), p)) return 1;
            bytes = CurBytes(p);
        } else {
            if (args.size() < 5) return usage();
            std::vector<CursorPicture> frames;
            // Frames begin after the output name, the hot spot and the jiffies; all of them share
            // that hot spot.
            for (size_t i = 4; i < args.size(); ++i) {
                CursorPicture p;
                if (!load(args[i], std::stoi(args[1]), std::stoi(args[2]), p)) return 1;
                frames.push_back(p);
            }
            bytes = AniBytes(frames, static_cast<uint32_t>(std::stoul(args[3])));
        }
    } catch (const std::exception&) {
        return usage();
    }
    // Every picture is loaded and encoded by now, so a bad input leaves the output file untouched.
    if (!WriteWholeFile(args[0], bytes)) {
        std::fprintf(stderr, "tessaly-kit cursor: cannot write %s\n", args[0].c_str());
        return 1;
    }
    return 0;
}

// The 20 cursor files of the "cur" folder, drawn by the kit.
bool SampleCursors(const std::string& outDir, const std::string&) {
    // The position is the kind passed to SampleCursor, with slot 0 unused, so the order here must
    // follow that function's cases.
    static const char* const kNames[21] = {nullptr,
                                           "normal_cusor.cur",
                                           "focus_cursor.cur",
                                           "wait_cusor.ani",
                                           "scroll_cursor00.cur",
                                           "scroll_cursor01.cur",
                                           "scroll_cursor02.cur",
                                           "scroll_cursor03.cur",
                                           "scroll_cursor04.cur",
                                           "scroll_cursor05.cur",
                                           "scroll_cursor06.cur",
                                           "scroll_cursor07.cur",
                                           "direct_cursor.cur",
                                           "long_cursor.cur",
                                           "yumi_cursor.cur",
                                           "oodutu_cursor.cur",
                                           "tokugi_cursor.cur",
                                           "koma_cursor_0.cur",
                                           "koma_cursor_1.cur",
                                           "koma_cursor_2.cur",
                                           "meisyo_marker.cur"};
    const std::string dir = outDir + "/cur";
    if (!plat::MakeDirectory(dir)) return false;
    for (int kind = 1; kind <= 20; ++kind) {
        std::vector<uint8_t> bytes;
        if (kind == 3) {
            std::vector<CursorPicture> frames;
            frames.reserve(8);
            // The eight frames match the 22.5-degree steps of the hourglass; at 6 jiffies each a
            // cycle lasts 0.8 seconds.
            for (int f = 0; f < 8; ++f) frames.push_back(SampleCursor(3, f));
            bytes = AniBytes(frames, 6);
        } else {
            bytes = CurBytes(SampleCursor(kind, 0));
        }
        // The first failed write ends the run, and files already written remain.
        if (!WriteWholeFile(dir + "/" + kNames[kind], bytes)) return false;
    }
    return true;
}

// Constructing these objects during static initialization is what makes the command and the sample
// known; nothing else refers to the two functions, which are local to this file.
Register reg("cursor", "write a cursor (.cur) or an animated cursor (.ani) from PNG pictures", RunCursor);
RegisterSample sample("cursors", SampleCursors);

}  // namespace
}  // namespace kit
