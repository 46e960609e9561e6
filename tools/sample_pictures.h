// The pictures of the sample data set, drawn by the kit: textures from noise,
// painted scenes, frame and plate pieces, button skins, and brush-script
// titles through FreeType (AR PL UKai).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct FieldMapAttrRecord;

namespace kit {

// The battlefield layout's readable grid (DIR/layoutNN.txt); false when
// it cannot be read.
bool ReadFieldLayoutGrid(const std::string& dir, int layout, FieldMapAttrRecord& out);

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

class Canvas {
public:
    Canvas(uint32_t width, uint32_t height) : w(width), h(height), px(size_t{width} * height) {}
    Rgba& At(uint32_t x, uint32_t y) { return px[size_t{y} * w + x]; }
    // 8-bit RGBA rows, as the archive writer takes them.
    std::vector<uint8_t> Bytes() const;
    uint32_t w, h;
    std::vector<Rgba> px;
};

// Value noise in 0..1, repeating every `period` pixels on both axes (0: not
// repeating), summed over octaves.
double Noise(double x, double y, uint32_t seed, uint32_t period = 0, int octaves = 4);

Rgba ParseColour(const std::string& hex);

// Snaps every opaque pixel to a fixed palette with an ordered dither, so a
// large painted picture fits an 8-bit archive image quickly.
void DitherToPalette(Canvas& c);

// Paper, wood, silk or lacquer of the colour over the whole canvas; with a
// period the texture tiles seamlessly.
void PaintTexture(Canvas& c, const std::string& kind, Rgba base, uint32_t seed, uint32_t period);
// The farewell picture: mountains in the evening mist on paper, a seal and
// the title in brush script down the right side.
void PaintFarewell(Canvas& c, const std::string& titleUtf8);
// A full-screen panel that dialogs cut their corner backgrounds from.
void PaintPanel(Canvas& c, Rgba base, uint32_t seed, const std::string& titleUtf8);
// A framed button face with an arrow pointing left or right.
void PaintArrowFace(Canvas& c, Rgba base, bool left);
// Brush-script text (UTF-8) in the colour, one character under the other
// from (x, y) when vertical; false when the brush font is missing.
bool DrawBrushText(Canvas& c, const std::string& utf8, int x, int y, int size, Rgba colour, bool vertical);

// The piece of a frame that sits where the flags say: which outer edges of the
// whole frame the piece touches. The band of the frame is `band` pixels wide;
// inside it the centre texture (or nothing for open frames).
struct PieceSides {
    bool top = false, bottom = false, left = false, right = false;
};
void PaintFramePiece(Canvas& c, PieceSides sides, int band, Rgba colour, bool filledCentre, uint32_t seed);
// A plate face (a rounded bar) piece: `state` 0 normal, 1 pressed, 2 hover,
// 3 disabled; caps round their outer end.
void PaintPlatePiece(Canvas& c, uint32_t x0, uint32_t width, bool leftEnd, bool rightEnd, Rgba colour, int state);

// Shared helpers of the painters: a channel clamped to 0..255; a colour
// scaled keeping its alpha, or made opaque; a rectangle filled (clipped to
// the canvas); a manifest word read as an id (0x.. allowed), as WxH, and a
// line's least number of words (std::runtime_error with the usage).
uint8_t Clamp8(double v);
Rgba Shade(Rgba c, double f);
Rgba Tint(Rgba c, double f);
void Fill(Canvas& c, int x0, int y0, int w, int h, Rgba colour);
uint32_t Id(const std::string& s);
void Size(const std::string& wxh, uint32_t& w, uint32_t& h);
void Need(const std::vector<std::string>& w, size_t n, const char* usage);
// The shared fixed palette of kFixedPaletteFormat with every colour moved
// `amount` (0..1) of the way towards `towards`: a 256 x 1 canvas for
// kPaletteFormat, the hover or selected look of a picture over that palette.
Canvas HighlightPalette(Rgba towards, double amount);

// A 304 x 400 portrait of the face number (transparent around the figure).
void PaintPortrait(Canvas& c, uint32_t face);

// The item kind (0..32) that the item picture of the number shows; -1 for the
// tea room's made utensils and for numbers without a picture.
int ItemPictureKind(uint32_t picture);

// Directives of the manifest whose painters live beside the widgets that use
// them: each takes the words of its line and adds its pictures through `add`
// (id, canvas, archive format, with an alpha plane).
// The sample sources' folder of the manifest being drawn (for directives that
// paint from the world's layers).
std::string& ManifestSourceDir();
using AddPicture = std::function<void(uint32_t id, const Canvas& canvas, int format, bool alpha)>;
using ManifestDirective = void (*)(const std::vector<std::string>& words, const AddPicture& add);
std::map<std::string, ManifestDirective>& ManifestDirectives();
struct RegisterDirective {
    RegisterDirective(const char* name, ManifestDirective run) { ManifestDirectives()[name] = run; }
};

}  // namespace kit
