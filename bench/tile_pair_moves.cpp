// The tile-pair game's test for a remaining move on a full 8x8 board where no
// pair can be linked (every pair of every kind is tried), against a memcpy of
// an 800x600 RGB555 page in the same run.
#include "minigames/tile_pair_board.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A full board: the tiles of each side all differ, no two neighbours match,
// so nothing on the border meets its like and the inside is walled in.
std::array<uint8_t, kTileGridCells> BlockedBoard() {
    std::array<uint8_t, kTileGridCells> g{};
    auto at = [&g](int c, int r) -> uint8_t& { return g[TileCellIndex({c, r})]; };
    for (int c = 1; c <= 8; ++c) {
        at(c, 8) = static_cast<uint8_t>(c);      // top: 1..8
        at(c, 1) = static_cast<uint8_t>(c + 8);  // bottom: 9..16
    }
    for (int r = 2; r <= 7; ++r) {
        at(1, r) = static_cast<uint8_t>(r);      // left: 2..7
        at(8, r) = static_cast<uint8_t>(r + 8);  // right: 10..15
    }
    for (int c = 2; c <= 7; ++c)
        for (int r = 2; r <= 7; ++r)
            for (uint8_t k = 1; k <= kTileKinds; ++k)
                if (k != at(c - 1, r) && k != at(c + 1, r) && k != at(c, r - 1) && k != at(c, r + 1)) {
                    at(c, r) = k;
                    break;
                }
    return g;
}

void BM_HasAnyMoveBlocked(benchmark::State& state) {
    const auto grid = BlockedBoard();
    if (HasAnyMove(grid.data()) != 0) state.SkipWithError("the board has a move");
    for (auto _ : state) {
        int moves = HasAnyMove(grid.data());
        benchmark::DoNotOptimize(moves);
    }
}

void BM_PageCopy(benchmark::State& state) {
    std::vector<uint16_t> from(800 * 600, 0x2D6B), to(800 * 600);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_HasAnyMoveBlocked)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_PageCopy)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        const double moves = r.Time("BM_HasAnyMoveBlocked"), copy = r.Time("BM_PageCopy");
        if (moves <= 0 || copy <= 0) return;
        std::printf("HasAnyMove on a blocked full board / 800x600 RGB555 page copy: %.2f\n", moves / copy);
    });
}
