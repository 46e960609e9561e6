#include "ui/image_library.h"

CImageLibrary g_ImageLibrary;

int CImageLibrary::Initialize() {
    if (!m_imagePool.GetSize() && !m_imagePool.bAlloc(kImagePoolBytes)) return 0;
    if (!m_workBuffer.GetSize() && !m_workBuffer.bAlloc(kWorkBufferBytes)) return 0;
    return 1;
}

void CImageLibrary::CloseAll() {
    m_workBuffer.Free();
    m_imagePool.Free();
}

int LoadArchiveImage(CSurface*, uint32_t, uint32_t) { return 0; }
