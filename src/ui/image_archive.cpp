// One image archive file: its header, entry table and the reading of one
// image's data, plain or LZ-packed, from the file or from memory.
#include "engine/lz.h"
#include "engine/surface.h"
#include "ui/image_library.h"

#include <cstring>

uint32_t ExpectedImageBytes(uint32_t width, uint32_t height, uint32_t flags) {
    if (!(flags & kEntryStored)) return 0;
    const uint32_t format = flags & kEntryFormatMask;
    if (format > kFormat8 || width == 0 || height == 0) return 0;
    // The palette follows the pixels of 8-bit images and of no other: the
    // data is laid out as the surface's own pixel block.
    if (((flags & kEntryPalette) != 0) != (format == kFormat8)) return 0;
    const uint64_t area = static_cast<uint64_t>(width) * height;
    uint64_t bytes = area * (3 - format);
    if (flags & kEntryPalette) bytes += kImagePaletteBytes;
    if (flags & kEntryAlpha) bytes += format == kFormat8 ? 256 : area;
    return bytes > kMaxImageBytes ? 0 : static_cast<uint32_t>(bytes);
}

CImageArchive::CImageArchive() : m_lz(std::make_unique<CLzBitReader>()) {}

CImageArchive::~CImageArchive() { memory.Free(); }

int CImageArchive::Open(const char* name, uint32_t kind) {
    entries.clear();
    memory.Free();
    if (!bOpen(name, 0, kind)) return 0;
    fileSize = GetSize();
    if (!bReadAll(&header, sizeof header) || std::memcmp(header.magic, "QZAR", 4) != 0) {
        Close();
        return 0;
    }
    // The entry table must lie inside the file before it is allocated.
    const uint64_t tableEnd = sizeof header + static_cast<uint64_t>(header.count) * sizeof(ImageEntry);
    if (tableEnd > fileSize) {
        Close();
        return 0;
    }
    entries.resize(header.count);
    if (Seek(sizeof header) != sizeof header ||
        (header.count && !bReadAll(entries.data(), header.count * static_cast<uint32_t>(sizeof(ImageEntry))))) {
        Close();
        entries.clear();
        return 0;
    }
    dataOffset = static_cast<uint32_t>(tableEnd);
    if (!(header.flags & kArchiveInMemory)) return 1;
    const uint32_t areaBytes = fileSize - dataOffset;
    bool held = areaBytes > 0 && memory.bAlloc(areaBytes) && Seek(dataOffset) == dataOffset &&
                bReadAll(memory.GetPtrAt(0), areaBytes);
    if (!held) {
        // Read from the file instead.
        memory.Free();
        header.flags &= ~kArchiveInMemory;
    }
    return 1;
}

const ImageEntry* CImageArchive::Entry(uint32_t id) const {
    if (!Holds(id) || id - header.firstId >= entries.size()) return nullptr;
    return &entries[id - header.firstId];
}

const ImageEntry* CImageArchive::LoadableEntry(uint32_t id) const {
    const ImageEntry* e = Entry(id);
    if (!e) return nullptr;
    if (ExpectedImageBytes(e->width, e->height, e->flags) != e->unpackedSize) return nullptr;
    if (e->offset < dataOffset || e->packedSize == 0) return nullptr;
    if (static_cast<uint64_t>(e->offset) + e->packedSize > fileSize) return nullptr;
    return e;
}

uint32_t CImageArchive::ReadImageData(uint32_t id, uint8_t* dest, uint32_t capacity) {
    const ImageEntry* e = LoadableEntry(id);
    if (!e || !dest || capacity < e->unpackedSize) return 0;
    const bool packed = e->packedSize != e->unpackedSize;
    if (bInMemory()) {
        const uint8_t* source = memory.GetPtrAt(e->offset - dataOffset);
        if (!source) return 0;
        if (packed)
            return LzDecodeFromMemory(*m_lz, source, e->packedSize, header.literals, dest, e->unpackedSize)
                       ? e->unpackedSize
                       : 0;
        std::memcpy(dest, source, e->unpackedSize);
        return e->unpackedSize;
    }
    if (Seek(e->offset) != e->offset) return 0;
    if (!packed) return bReadAll(dest, e->unpackedSize) ? e->unpackedSize : 0;
    // The decoder reads in chunks and may look past the packed bytes into the
    // next image's; what it decodes stops at the unpacked size.
    return LzDecodeFromFile(*m_lz, *this, header.literals, dest, e->unpackedSize) ? e->unpackedSize : 0;
}

int CImageArchive::LoadIntoSurface(CSurface* surface, uint32_t id) {
    const ImageEntry* e = LoadableEntry(id);
    if (!surface || !e) return 0;
    std::vector<uint8_t> data(e->unpackedSize);
    if (!ReadImageData(id, data.data(), e->unpackedSize)) return 0;
    return RecreateFromImageData(surface, e->width, e->height, e->flags, data.data());
}

int RecreateFromImageData(CSurface* surface, uint32_t width, uint32_t height, uint32_t flags, const uint8_t* data) {
    const int format = static_cast<int>(flags & kEntryFormatMask);
    const CSize size{static_cast<int32_t>(width), static_cast<int32_t>(height)};
    const uint32_t pixelBytes = SurfacePixelBytes(format, size);
    const uint8_t* palette = (flags & kEntryPalette) ? data + pixelBytes : nullptr;
    const uint8_t* alpha =
        (flags & kEntryAlpha) ? data + pixelBytes + ((flags & kEntryPalette) ? kImagePaletteBytes : 0) : nullptr;
    // The palette words may sit at an odd place of the pool.
    uint16_t words[256];
    if (palette) std::memcpy(words, palette, sizeof words);
    return surface->bRecreate(format, size, data, palette ? words : nullptr, alpha);
}
