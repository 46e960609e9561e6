// The image library: the pool that the pictures of the image archives are
// unpacked into, a work buffer that several screens borrow, and the archives.
//
// No archive is opened yet: every image id is unknown, and a start-up with no
// archives succeeds.
#pragma once

#include "engine/base.h"

#include <cstdint>

class CSurface;

class CImageLibrary {
public:
    static constexpr uint32_t kImagePoolBytes = 8u << 20;
    static constexpr uint32_t kWorkBufferBytes = 1u << 20;

    // Takes the image pool and the work buffer and opens every image archive;
    // 0 when one of them fails.
    int Initialize();
    // Closes and frees everything; safe when nothing is open.
    void CloseAll();

    CHeapBuffer& WorkBuffer() { return m_workBuffer; }
    CHeapBuffer& ImagePool() { return m_imagePool; }

private:
    CHeapBuffer m_imagePool;
    CHeapBuffer m_workBuffer;
};

extern CImageLibrary g_ImageLibrary;

// Loads image `id` of the archives into the surface; 0 when the id is unknown
// (the surface is left as it was).
int LoadArchiveImage(CSurface* surface, uint32_t id, uint32_t flags);
