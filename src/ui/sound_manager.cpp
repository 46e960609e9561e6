#include "ui/sound_manager.h"

HResult CSoundManager::Open() {
    HResult hr = m_device.bCreateFresh(44100, 2, 16);
    if (hr < 0) return hr;
    hr = m_stream.Init(&m_device);
    if (hr < 0) Close();
    return hr;
}

void CSoundManager::Close() {
    m_stream.Terminate();
    m_device.Release(100);
}
