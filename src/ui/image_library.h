// The image archives (".QZG") and the image library that serves every picture
// of the game by its 32-bit image id.
//
// An archive holds the consecutive ids F .. F + N - 1: a 272-byte header
// (magic "QZAR", F, N, flags, the LZ literal table), N entries of 24 bytes and
// the data area. Archives are found at start in "TW\", then the program folder,
// then the user's parts folder; the first archive whose range holds an id
// serves it. Images of archives that stay on disk are unpacked into an 8 MB
// pool with least-recently-used eviction; an archive may ask to be held in
// memory whole.
//
// Archives are outside input: the entry table, every entry's offsets and
// sizes, and the unpacked size against the picture's dimensions are checked
// before anything is read; a damaged archive is left out, a damaged entry
// loads nothing.
#pragma once

#include "engine/base.h"
#include "engine/file.h"
#include "engine/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSurface;
struct CLzBitReader;

#pragma pack(push, 1)
struct ImageArchiveHeader {
    char magic[4];
    uint32_t firstId;
    uint32_t count;
    uint32_t flags;
    uint8_t literals[256];
};
struct ImageEntry {
    uint32_t width;
    uint32_t height;
    uint32_t unpackedSize;
    uint32_t packedSize;
    uint32_t offset;
    uint32_t flags;
};
#pragma pack(pop)
static_assert(sizeof(ImageArchiveHeader) == 272);
static_assert(sizeof(ImageEntry) == 24);

constexpr uint32_t kArchiveInMemory = 0x02;  // read the data area whole at open
constexpr uint32_t kEntryFormatMask = 0x0F;
constexpr uint32_t kEntryStored = 0x10;   // an image is stored under this id
constexpr uint32_t kEntryPalette = 0x20;  // 256 RGB555 words follow the pixels
constexpr uint32_t kEntryAlpha = 0x40;    // an alpha plane follows
constexpr uint32_t kImagePaletteBytes = 512;
// No picture of the game comes near this; an entry claiming more is damaged.
constexpr uint32_t kMaxImageBytes = 64u << 20;

// The unpacked size a picture of these dimensions and entry flags must have;
// 0 when the flags and dimensions name no loadable picture.
uint32_t ExpectedImageBytes(uint32_t width, uint32_t height, uint32_t flags);

// Gives the surface the picture of unpacked image data (pixels, palette,
// alpha plane as the entry flags say), keeping its block when it fits.
int RecreateFromImageData(CSurface* surface, uint32_t width, uint32_t height, uint32_t flags, const uint8_t* data);

class CImageArchive : public CFile {
public:
    CImageArchive();
    ~CImageArchive() override;

    // Opens the archive (name under the folder kind); 0 when the file is not
    // an archive or its entry table does not fit in it.
    int Open(const char* name, uint32_t kind);
    bool Holds(uint32_t id) const { return id - header.firstId < header.count; }
    // The entry of `id`, or null outside the archive.
    const ImageEntry* Entry(uint32_t id) const;
    // The entry when it describes a loadable picture whose data lies inside
    // the file (or the memory block); else null.
    const ImageEntry* LoadableEntry(uint32_t id) const;
    bool bInMemory() const { return (header.flags & kArchiveInMemory) != 0; }
    // Unpacks the image's data into dest (capacity bytes); its unpacked size,
    // or 0 when the id is outside, the entry is damaged, dest is too small or
    // the read or decode fails.
    uint32_t ReadImageData(uint32_t id, uint8_t* dest, uint32_t capacity);
    // Reads the image straight into the surface, re-creating it when its
    // format, size or alpha presence differ; 1 or 0.
    int LoadIntoSurface(CSurface* surface, uint32_t id);

    ImageArchiveHeader header{};
    std::vector<ImageEntry> entries;
    CHeapBuffer memory;       // the data area, for archives held in memory
    uint32_t dataOffset = 0;  // 272 + 24 x N
    uint32_t fileSize = 0;

private:
    std::unique_ptr<CLzBitReader> m_lz;
};

struct ImageCacheEntry {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t size = 0;  // the unpacked size
    uint32_t flags = 0;
    uint8_t* block = nullptr;
    uint32_t id = 0xFFFFFFFF;
    ImageCacheEntry* prev = nullptr;  // towards the most recently used
    ImageCacheEntry* next = nullptr;  // towards the least recently used
};

class CImageLibrary {
public:
    static constexpr uint32_t kImagePoolBytes = 8u << 20;
    static constexpr uint32_t kWorkBufferBytes = 1u << 20;

    CImageLibrary() = default;
    ~CImageLibrary();
    CImageLibrary(const CImageLibrary&) = delete;
    CImageLibrary& operator=(const CImageLibrary&) = delete;

    // Takes the pool and the work buffer and opens the archives; 0 after the
    // failure's error box.
    int Initialize();
    void CloseAll();

    int LoadImage(CSurface* surface, uint32_t id, uint32_t keep);
    int LoadImageCopy(CSurface* surface, uint32_t id);
    // The image's pixel bytes and its size (0 and a zero size when unknown).
    uint32_t GetImageInfo(uint32_t id, CSize* size);
    // Expands an 8-bit paletted image into an RGB555 surface of its size
    // through the scratch block; 1 when it was done.
    int ReadImageIntoSurface(CSurface* surface, CHeapBuffer& scratch, uint32_t id);
    CImageArchive* FindArchive(uint32_t id) const;

    int HasImage(uint32_t id) const { return FindArchive(id) != nullptr; }
    uint32_t GetEntryFlags(uint32_t id) const;
    uint32_t GetUnpackedSize(uint32_t id) const;
    int GetPixelFormat(uint32_t id) const;  // 3 when unknown
    int bIsStored(uint32_t id) const { return (GetEntryFlags(id) & kEntryStored) != 0; }
    int bHasPalette(uint32_t id) const { return (GetEntryFlags(id) & kEntryPalette) != 0; }
    int bHasAlpha(uint32_t id) const { return (GetEntryFlags(id) & kEntryAlpha) != 0; }
    // Brings the ids (ended by 0xFFFFFFFF) to the front of the cache.
    void PreloadImages(const uint32_t* ids);
    // Pointers into the pool, valid until the next read into the pool.
    const uint8_t* GetCachedPixels(uint32_t id, int drop);
    const uint16_t* GetCachedPalette(uint32_t id, int drop);
    const uint8_t* GetCachedAlphaPlane(uint32_t id, int drop);

    CHeapBuffer& WorkBuffer() { return m_workBuffer; }
    CHeapBuffer& ImagePool() { return m_imagePool; }
    uint32_t ArchiveCount() const { return static_cast<uint32_t>(m_archives.size()); }
    const CImageArchive* Archive(uint32_t i) const { return m_archives[i].get(); }
    uint32_t CacheCount() const { return m_cacheCount; }
    uint32_t FreeBytes() const { return m_freeBytes; }
    const ImageCacheEntry* CacheHead() const { return m_head; }

    // Where the archives are looked for; empty names take the program folder
    // and the user's parts folder. Tests and tools point them elsewhere.
    void SetFolders(const std::string& programFolder, const std::string& partsFolder);
    // The pool size the next Initialize takes (tests use a small pool).
    void SetPoolBytes(uint32_t bytes) { m_poolBytes = bytes; }

private:
    int OpenArchives();
    // `shownFolder` goes before a file's name where the player is told of it.
    void OpenFolder(const std::string& dir, const std::vector<std::string>* skip, std::vector<std::string>* names,
                    const char* shownFolder);
    ImageCacheEntry* FindCached(uint32_t id) const;
    void MoveToHead(ImageCacheEntry* e);
    // The cache entry of `id` at the head of the list, read now when absent
    // (`readNow` set); null when it cannot be cached.
    ImageCacheEntry* TouchCache(uint32_t id, CImageArchive* archive, bool& readNow);
    ImageCacheEntry* LoadIntoCache(uint32_t id, CImageArchive* archive);
    uint8_t* PoolAlloc(uint32_t bytes);
    void EvictCacheEntry(ImageCacheEntry* e);
    uint32_t PoolUsed() const { return m_poolBytesHeld - m_freeBytes; }
    const uint8_t* CachedPart(uint32_t id, int drop, int part);

    std::vector<std::unique_ptr<CImageArchive>> m_archives;
    ImageCacheEntry* m_head = nullptr;
    ImageCacheEntry* m_tail = nullptr;
    uint32_t m_cacheCount = 0;
    CHeapBuffer m_imagePool;
    CHeapBuffer m_workBuffer;
    uint32_t m_freeBytes = 0;
    uint32_t m_poolBytes = kImagePoolBytes;
    uint32_t m_poolBytesHeld = 0;
    std::string m_programFolder;
    std::string m_partsFolder;
    bool m_foldersSet = false;
};

extern CImageLibrary g_ImageLibrary;

// Loads image `id` into the surface; a keep flag of 1 leaves a newly read
// image out of the cache. 0 for a null surface, an unknown id or a surface
// that cannot be made.
int LoadArchiveImage(CSurface* surface, uint32_t id, uint32_t keep);
