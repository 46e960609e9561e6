// The lessons' pictures:
//   tutorialpointer ID  the hand pointer (32 × 32, pal8, index 0 clear): a
//                       pale hand with its forefinger raised to the top
//                       left corner, outlined in dark brown.
#include "tools/kit.h"
#include "tools/sample_pictures.h"

namespace kit {
namespace {

constexpr int kPal8 = 2;

// The hand's shape, one row a line: '#' outline, '+' skin, '.' clear.
constexpr const char* kHand[32] = {
    "................................", "..##............................", "..#+#...........................",
    "..#++#..........................", "...#++#.........................", "....#++#........................",
    ".....#++#.......................", "......#++#......................", ".......#++#.##..................",
    "........#++##+#.................", ".........#++#++#.##.............", "..........#++#++##+#............",
    "...........#++#++#++#.##........", "..........###+++#++#++##+#......", ".........#+++#++++#++#+++#......",
    "........#++++++++++++++++#......", "........#+++++++++++++++++#.....", ".........#++++++++++++++++#.....",
    "..........#+++++++++++++++#.....", "...........#++++++++++++++#.....", "............#+++++++++++++#.....",
    ".............#+++++++++++#......", "..............#++++++++++#......", "...............#+++++++++#......",
    "...............#++++++++#.......", "................#+++++++#.......", "................#########.......",
    "................................", "................................", "................................",
    "................................", "................................",
};

void PaintTutorialPointer(const std::vector<std::string>& w, const AddPicture& add) {
    Need(w, 2, "tutorialpointer ID");
    Canvas c(32, 32);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const char ch = kHand[y][x];
            if (ch == '#') c.At(x, y) = {72, 40, 24, 255};
            // The skin shades from the light top left to the lower right.
            if (ch == '+')
                c.At(x, y) = {Clamp8(250 - 1.5 * (x + y)), Clamp8(224 - 1.5 * (x + y)), Clamp8(180 - x - y), 255};
        }
    add(Id(w[1]), c, kPal8, false);
}

RegisterDirective tutorialPointer("tutorialpointer", PaintTutorialPointer);

}  // namespace
}  // namespace kit
