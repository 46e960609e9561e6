// Feeds arbitrary bytes to the image library as the one archive of "TW\":
// the header, the entry table and every entry of the first ids are read,
// loaded through a small pool (so eviction runs), copied straight, expanded
// as paletted pictures and read as cached pointers.
#include "engine/surface.h"
#include "fuzz/fuzz_options.h"
#include "platform/platform.h"
#include "ui/image_library.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const std::string& Folder() {
    static const std::string dir = [] {
        std::string d = "/tmp/tessaly-fuzz-archive-" + std::to_string(reinterpret_cast<uintptr_t>(&Folder) & 0xFFFFFF);
        plat::MakeDirectory(d);
        plat::MakeDirectory(d + "/TW");
        return d;
    }();
    return dir;
}

}  // namespace

// The seeds are small archives of a few pictures each.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    UseDefaultMaxLen(argc, argv, 16 * 1024);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/TW/F.QZG";
    plat::File* f = plat::OpenFile(path, plat::OpenMode::Write);
    if (!f) return 0;
    plat::WriteFile(f, data, size);
    plat::CloseFile(f);
    g_ImageLibrary.SetFolders(Folder(), "");
    g_ImageLibrary.SetPoolBytes(64 * 1024);
    if (g_ImageLibrary.Initialize()) {
        const CImageArchive* a = g_ImageLibrary.Archive(0);
        const uint32_t first = a->header.firstId;
        const uint32_t count = a->header.count < 16 ? a->header.count : 16;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t id = first + i;
            CSurface s;
            LoadArchiveImage(&s, id, i & 1);
            LoadArchiveImage(&s, id, 0);
            CSurface copy;
            g_ImageLibrary.LoadImageCopy(&copy, id);
            CSize size;
            g_ImageLibrary.GetImageInfo(id, &size);
            if (size.w > 0 && size.h > 0 && size.w <= 512 && size.h <= 512) {
                CSurface wide;
                if (wide.bCreate(kFormat555, size, nullptr, nullptr, 0, nullptr, 0))
                    g_ImageLibrary.ReadImageIntoSurface(&wide, g_ImageLibrary.WorkBuffer(), id);
            }
            g_ImageLibrary.GetCachedPixels(id, 1);
            g_ImageLibrary.GetCachedAlphaPlane(id, 0);
        }
    }
    g_ImageLibrary.CloseAll();
    return 0;
}
