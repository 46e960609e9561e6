// PNG output of captured pictures.
#include "platform/headless/headless.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace plat::headless {

// Writes an RGB555 picture as an 8-bit RGB PNG, converting and handing over one row at a time, so
// only a single row is buffered. Returns false on a bad argument or when the file cannot be
// opened, written or closed.
bool WritePng(const std::string& path, const uint16_t* pixels, int width, int height, int pitch) {
    if (!pixels || width <= 0 || height <= 0) return false;
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    // Built before setjmp, so that a longjmp back to it does not skip the vector's destructor.
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    if (setjmp(png_jmpbuf(png))) {  // NOLINT(cert-err52-cpp) libpng reports errors by longjmp
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // The pitch counts pixels, not bytes, and may be larger than the width.
        const uint16_t* src = pixels + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            uint16_t c = src[x];
            int r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
            // Repeating the top bits in the low ones spreads 0..31 over the full 0..255: 31 gives
            // 248 | 7 = 255, 16 gives 128 | 4 = 132. A plain shift would stop at 248.
            row[x * 3 + 0] = static_cast<png_byte>((r << 3) | (r >> 2));
            row[x * 3 + 1] = static_cast<png_byte>((g << 3) | (g >> 2));
            row[x * 3 + 2] = static_cast<png_byte>((b << 3) | (b >> 2));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a failing close counts as a failed write.
    return std::fclose(fp) == 0;
}

}  // namespace plat::headless
