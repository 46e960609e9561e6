/*
 * Finds pictures by id across the opened archives and turns them into surfaces, keeping the
 * unpacked data of recently used ones in a cache. The cache is one fixed memory block filled from
 * the bottom without gaps, plus a linked list whose head is the latest used entry and whose tail
 * is dropped first. Initialize gets the memory and opens the archives, so it comes before any
 * load. LoadImage then goes from FindArchive to TouchCache, which finds the entry or reads it
 * through LoadIntoCache, and on to RecreateFromImageData. Archives held in memory bypass the
 * cache.
 */
#include "ui/image_library.h"

#include "app/settings.h"
#include "engine/big5.h"
#include "engine/surface.h"
#include "engine/transitions.h"
#include "platform/platform.h"
#include "shell/file_reports.h"
#include "ui/error_box.h"

#include <algorithm>
#include <cctype>
#include <cstring>

CImageLibrary g_ImageLibrary;

namespace {

// Pool blocks keep a four-byte grain so that every block starts aligned.
uint32_t PoolGrain(uint32_t bytes) { return (bytes + 3u) & ~3u; }

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal takes its length from a alone and would run
    // past a shorter b. The casts keep bytes above 127 from reaching tolower as negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string WithoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

}  // namespace

CImageLibrary::~CImageLibrary() { CloseAll(); }

// Takes effect at the next Initialize, when OpenArchives reads the folders. One non-empty name is
// enough to replace both defaults; two empty names bring the defaults back.
void CImageLibrary::SetFolders(const std::string& programFolder, const std::string& partsFolder) {
    m_programFolder = programFolder;
    m_partsFolder = partsFolder;
    m_foldersSet = !programFolder.empty() || !partsFolder.empty();
}

int CImageLibrary::Initialize() {
    // A second Initialize starts from nothing: entries, archives and both buffers of an earlier
    // run go first.
    CloseAll();
    if (!m_imagePool.bAlloc(m_poolBytes)) {
        ShowErrorBox(Big5C("無法確保為執行遊戲所必需的記憶體領域。"));
        return 0;
    }
    if (!m_workBuffer.bAlloc(kWorkBufferBytes)) {
        ShowErrorBox(Big5C("無法確保為執行遊戲所必需的工作用記憶體領域。"));
        return 0;
    }
    // The screen transitions keep the old page in the program's work buffer.
    if (this == &g_ImageLibrary) SetTransitionWorkBuffer(&m_workBuffer);
    m_poolBytesHeld = m_poolBytes;
    m_freeBytes = m_poolBytes;
    if (!OpenArchives()) {
        ShowErrorBox(Big5C("沒有能顯示圖像的檔案。"));
        return 0;
    }
    return 1;
}

// Deletes the entries directly instead of through EvictCacheEntry, since closing gaps in a pool
// about to be freed would be wasted work. Pointers handed out by the GetCached methods are dead
// afterwards. Calling it twice does no harm.
void CImageLibrary::CloseAll() {
    while (m_head) {
        ImageCacheEntry* next = m_head->next;
        delete m_head;
        m_head = next;
    }
    m_tail = nullptr;
    m_cacheCount = 0;
    m_archives.clear();
    m_imagePool.Free();
    m_workBuffer.Free();
    m_freeBytes = 0;
    m_poolBytesHeld = 0;
}

void CImageLibrary::OpenFolder(const std::string& dir, const std::vector<std::string>* skip,
                               std::vector<std::string>* names, const char* shownFolder) {
    // A copy, because matched names are struck out below and the caller's list must stay whole.
    std::vector<std::string> struck = skip ? *skip : std::vector<std::string>{};
    // An archive left out (a file that will not open, a short or damaged one,
    // or a folder named like an archive) is not passed over in silence, as
    // it once was: it is named to the player once, in a box and the support
    // log, since its pictures will be missing from every screen with no
    // other word of why. The start still goes on with the archives that open.
    auto tell = [&](const std::string& name) {
        ReportUnreadableFileOnce("圖像檔案", shownFolder + name, "無法開啟、不完整或已損壞", "其中的圖像不會顯示");
    };
    for (const plat::DirEntry& entry : plat::ListDirectory(dir, "*.QZG")) {
        if (entry.isDirectory) {
            tell(entry.name);
            continue;
        }
        // The name is noted before the archive is opened, so a file in "TW\" that fails to open
        // still keeps its namesake in the program folder from being used.
        if (names) names->push_back(entry.name);
        // A program-folder file named like one of "TW\" is that archive again;
        // each remembered name matches once.
        auto same = std::find_if(struck.begin(), struck.end(),
                                 [&](const std::string& n) { return SameNameIgnoringCase(n, entry.name); });
        if (same != struck.end()) {
            struck.erase(same);
            continue;
        }
        auto archive = std::make_unique<CImageArchive>();
        const std::string path = dir + "/" + entry.name;
        if (archive->Open(path.c_str(), FOLDER_AS_GIVEN)) m_archives.push_back(std::move(archive));
        else tell(entry.name);
    }
}

// The order of opening decides which picture wins: FindArchive takes the first archive that holds
// an id, so "TW\" goes before the program folder and that before the parts folder. Gives 0 also
// when files were found but none of them opened.
int CImageLibrary::OpenArchives() {
    const std::string program = m_foldersSet ? m_programFolder : plat::ExecutableDir();
    const std::string parts = m_foldersSet ? m_partsFolder : WithoutTrailingSlash(GetPartsFolderPath(""));
    const std::string tw = plat::ResolvePath(program, "TW");
    std::vector<std::string> twNames;
    bool anyInTw = false;
    for (const plat::DirEntry& entry : plat::ListDirectory(tw, "*.QZG"))
        if (!entry.isDirectory) anyInTw = true;
    // Without a picture archive in "TW\" the game does not start, whatever
    // the other folders hold.
    if (!anyInTw) return 0;
    OpenFolder(tw, nullptr, &twNames, "TW\\");
    OpenFolder(program, &twNames, nullptr, "");
    if (!parts.empty()) OpenFolder(parts, nullptr, nullptr, "PARTS\\");
    return m_archives.empty() ? 0 : 1;
}

CImageArchive* CImageLibrary::FindArchive(uint32_t id) const {
    for (const auto& a : m_archives)
        if (a->Holds(id)) return a.get();
    return nullptr;
}

// Reads the entry table only, without the checks of LoadableEntry, so flags may come back for a
// picture that cannot be loaded. An unknown id gives 0.
uint32_t CImageLibrary::GetEntryFlags(uint32_t id) const {
    const CImageArchive* a = FindArchive(id);
    const ImageEntry* e = a ? a->Entry(id) : nullptr;
    return e ? e->flags : 0;
}

uint32_t CImageLibrary::GetUnpackedSize(uint32_t id) const {
    const CImageArchive* a = FindArchive(id);
    const ImageEntry* e = a ? a->Entry(id) : nullptr;
    return e ? e->unpackedSize : 0;
}

int CImageLibrary::GetPixelFormat(uint32_t id) const {
    const CImageArchive* a = FindArchive(id);
    const ImageEntry* e = a ? a->Entry(id) : nullptr;
    return e ? static_cast<int>(e->flags & kEntryFormatMask) : kFormatNone;
}

// Gives the size of the pixels alone by taking palette and alpha off the unpacked size. A 10 by 10
// picture of two bytes a pixel with an alpha plane unpacks to 300 bytes and gives 200. The size
// comes unchecked from the table, so each subtraction stops at 0 instead of wrapping round.
uint32_t CImageLibrary::GetImageInfo(uint32_t id, CSize* size) {
    const CImageArchive* a = FindArchive(id);
    const ImageEntry* e = a ? a->Entry(id) : nullptr;
    if (size) *size = e ? CSize{static_cast<int32_t>(e->width), static_cast<int32_t>(e->height)} : CSize{0, 0};
    if (!e || !(e->flags & kEntryStored)) return 0;
    uint32_t bytes = e->unpackedSize;
    if (e->flags & kEntryPalette) bytes = bytes >= kImagePaletteBytes ? bytes - kImagePaletteBytes : 0;
    if (e->flags & kEntryAlpha) {
        const uint32_t alpha = (e->flags & kEntryFormatMask) == kFormat8 ? 256 : e->width * e->height;
        bytes = bytes >= alpha ? bytes - alpha : 0;
    }
    return bytes;
}

// ------------------------------------------------------------------ the cache

ImageCacheEntry* CImageLibrary::FindCached(uint32_t id) const {
    for (ImageCacheEntry* e = m_head; e; e = e->next)
        if (e->id == id) return e;
    return nullptr;
}

void CImageLibrary::MoveToHead(ImageCacheEntry* e) {
    // Without this return the head would be linked to itself and every walk of the list would
    // never end.
    if (e == m_head) return;
    if (e->prev) e->prev->next = e->next;
    if (e->next) e->next->prev = e->prev;
    // Must run before e->prev is cleared below, as the new tail is taken from it.
    if (e == m_tail) m_tail = e->prev;
    e->prev = nullptr;
    e->next = m_head;
    if (m_head) m_head->prev = e;
    m_head = e;
    if (!m_tail) m_tail = e;
}

// Evicts from the tail until the rounded size fits, then hands out the space just above the used
// part. Evicting moves other blocks, so pool pointers taken before this call may be stale. A
// request larger than the whole pool empties the cache before it gives null; LoadImage checks the
// size beforehand for that reason.
uint8_t* CImageLibrary::PoolAlloc(uint32_t bytes) {
    const uint32_t grain = PoolGrain(bytes);
    while (grain > m_freeBytes && m_tail) EvictCacheEntry(m_tail);
    if (grain > m_freeBytes) return nullptr;
    uint8_t* block = m_imagePool.GetPtrAt(PoolUsed());
    m_freeBytes -= grain;
    return block;
}

// Removes the entry, closes its gap and deletes it, so e must not be used afterwards. With blocks
// of 100, 40 and 60 bytes at 0, 100 and 140, evicting the second moves 60 bytes down to 100,
// lowers the third entry's block by 40 and frees 40 bytes.
void CImageLibrary::EvictCacheEntry(ImageCacheEntry* e) {
    const uint32_t grain = PoolGrain(e->size);
    uint8_t* end = e->block + grain;
    // Taken before m_freeBytes changes, since the used length has to include the block being
    // removed.
    uint8_t* used = m_imagePool.GetPtrAt(0) + PoolUsed();
    // The blocks above move down over the hole, so the pool stays packed.
    std::memmove(e->block, end, static_cast<size_t>(used - end));
    m_freeBytes += grain;
    for (ImageCacheEntry* o = m_head; o; o = o->next)
        if (o->block > e->block) o->block -= grain;
    if (e->prev) e->prev->next = e->next;
    else m_head = e->next;
    if (e->next) e->next->prev = e->prev;
    else m_tail = e->prev;
    --m_cacheCount;
    delete e;
}

ImageCacheEntry* CImageLibrary::LoadIntoCache(uint32_t id, CImageArchive* archive) {
    const ImageEntry* source = archive->LoadableEntry(id);
    if (!source) return nullptr;
    // Comes before the new entry is linked: making room evicts from the tail, and a linked but
    // unfilled entry could be picked itself.
    uint8_t* block = PoolAlloc(source->unpackedSize);
    if (!block) return nullptr;
    auto* e = new ImageCacheEntry;
    e->width = source->width;
    e->height = source->height;
    e->size = source->unpackedSize;
    e->flags = source->flags;
    e->block = block;
    e->id = id;
    // Linked and counted before the read, so that EvictCacheEntry can undo everything in one call
    // if the read fails.
    e->next = m_head;
    if (m_head) m_head->prev = e;
    m_head = e;
    if (!m_tail) m_tail = e;
    ++m_cacheCount;
    // A failed read leaves nothing cached: the block is the last of the pool.
    if (!archive->ReadImageData(id, block, source->unpackedSize)) {
        EvictCacheEntry(e);
        return nullptr;
    }
    return e;
}

// Either way the entry ends at the head. readNow tells the caller whether this call had to read
// it, which decides if the entry may be dropped again; it is also true when the read failed and
// null comes back.
ImageCacheEntry* CImageLibrary::TouchCache(uint32_t id, CImageArchive* archive, bool& readNow) {
    readNow = false;
    if (ImageCacheEntry* e = FindCached(id)) {
        MoveToHead(e);
        return e;
    }
    readNow = true;
    return LoadIntoCache(id, archive);
}

// ------------------------------------------------------------------ loading

int CImageLibrary::LoadImage(CSurface* surface, uint32_t id, uint32_t keep) {
    if (!surface) return 0;
    CImageArchive* archive = FindArchive(id);
    if (!archive) return 0;
    // Such an archive already has its data in memory, so pool space is left to those read from the
    // file.
    if (archive->bInMemory()) return archive->LoadIntoSurface(surface, id);
    const ImageEntry* entry = archive->LoadableEntry(id);
    if (!entry) return 0;
    if (PoolGrain(entry->unpackedSize) > m_poolBytesHeld) {
        // Larger than the whole pool: through a block of its own.
        std::vector<uint8_t> data(entry->unpackedSize);
        if (!archive->ReadImageData(id, data.data(), entry->unpackedSize)) return 0;
        return RecreateFromImageData(surface, entry->width, entry->height, entry->flags, data.data());
    }
    bool readNow = false;
    ImageCacheEntry* e = TouchCache(id, archive, readNow);
    if (!e) return 0;
    const int result = RecreateFromImageData(surface, e->width, e->height, e->flags, e->block);
    // A nonzero keep drops the entry again, but only if this call read it; one cached earlier
    // stays. It comes after the surface is built, because that step reads from the block.
    if (readNow && keep) EvictCacheEntry(e);
    return result;
}

// Unpacks into a temporary block each time and leaves the pool alone, so pointers from the
// GetCached methods stay valid across this call.
int CImageLibrary::LoadImageCopy(CSurface* surface, uint32_t id) {
    CImageArchive* archive = FindArchive(id);
    if (!surface || !archive) return 0;
    return archive->LoadIntoSurface(surface, id);
}

int CImageLibrary::ReadImageIntoSurface(CSurface* surface, CHeapBuffer& scratch, uint32_t id) {
    CImageArchive* archive = FindArchive(id);
    if (!surface || !archive) return 0;
    const ImageEntry* e = archive->LoadableEntry(id);
    // Only an 8-bit picture with its palette, of the surface's own size, and
    // one that fits the scratch block.
    if (!e || (e->flags & kEntryFormatMask) != kFormat8 || !(e->flags & kEntryPalette)) return 0;
    if (surface->Format() != kFormat555 || !surface->pixels || static_cast<uint32_t>(surface->width) != e->width ||
        static_cast<uint32_t>(surface->height) != e->height)
        return 0;
    if (scratch.GetSize() < e->unpackedSize) return 0;
    uint8_t* data = scratch.GetPtrAt(0);
    if (!archive->ReadImageData(id, data, scratch.GetSize())) return 0;
    const uint32_t count = e->width * e->height;
    uint16_t palette[256];
    // One byte a pixel puts the palette exactly count bytes in. LoadableEntry has matched the
    // unpacked size to the dimensions, so these bytes are there.
    std::memcpy(palette, data + count, sizeof palette);
    auto* out = reinterpret_cast<uint16_t*>(surface->pixels);
    for (uint32_t i = 0; i < count; ++i) out[i] = palette[data[i]];
    surface->SetDirty(1);
    return 1;
}

// The list ends at 0xFFFFFFFF. For 5, 9, 12 the reads go 12, 9, 5, leaving 5 at the head and 12
// nearer the tail, so when the pool is too small the later ids are lost first.
void CImageLibrary::PreloadImages(const uint32_t* ids) {
    if (!ids) return;
    // Read in reverse so that the first id of the list ends at the head.
    std::vector<uint32_t> list;
    for (const uint32_t* p = ids; *p != 0xFFFFFFFFu; ++p) list.push_back(*p);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        CImageArchive* archive = FindArchive(*it);
        if (!archive || archive->bInMemory()) continue;
        bool readNow = false;
        TouchCache(*it, archive, readNow);
    }
}

// Returns a pointer straight into the pool, good only until another load or eviction moves or
// overwrites the bytes. Pictures of archives held in memory give null, as they are never cached.
const uint8_t* CImageLibrary::CachedPart(uint32_t id, int drop, int part) {
    CImageArchive* archive = FindArchive(id);
    if (!archive || archive->bInMemory()) return nullptr;
    bool readNow = false;
    ImageCacheEntry* e = TouchCache(id, archive, readNow);
    if (!e) return nullptr;
    // Block, flags and sizes are copied out because the eviction below deletes the entry. A block
    // just read is the last in the pool, so evicting it moves nothing over its bytes.
    const uint8_t* block = e->block;
    const uint32_t flags = e->flags;
    const uint32_t pixelBytes =
        SurfacePixelBytes(static_cast<int>(flags & kEntryFormatMask),
                          CSize{static_cast<int32_t>(e->width), static_cast<int32_t>(e->height)});
    // The dropped image's bytes stay where they are until the next read.
    if (readNow && drop) EvictCacheEntry(e);
    switch (part) {
    case 0: return block;
    case 1: return (flags & kEntryPalette) ? block + pixelBytes : nullptr;
    default:
        return (flags & kEntryAlpha) ? block + pixelBytes + ((flags & kEntryPalette) ? kImagePaletteBytes : 0)
                                     : nullptr;
    }
}

const uint8_t* CImageLibrary::GetCachedPixels(uint32_t id, int drop) { return CachedPart(id, drop, 0); }

const uint16_t* CImageLibrary::GetCachedPalette(uint32_t id, int drop) {
    return reinterpret_cast<const uint16_t*>(CachedPart(id, drop, 1));
}

const uint8_t* CImageLibrary::GetCachedAlphaPlane(uint32_t id, int drop) { return CachedPart(id, drop, 2); }

// Gives 0 until g_ImageLibrary has been initialized, as no archive is open before that.
int LoadArchiveImage(CSurface* surface, uint32_t id, uint32_t keep) {
    return g_ImageLibrary.LoadImage(surface, id, keep);
}
