// The sound engine under the sound front: the output device and the music
// stream. The sound effects come with the sound library.
#pragma once

#include "engine/sound_device.h"

class CSoundManager {
public:
    // Opens the device (44,100 Hz, 2 channels, 16 bits) and the music stream on
    // it; a negative result when either fails (nothing is left open then).
    HResult Open();
    // Stops the stream and closes the device; safe when nothing is open.
    void Close();

    CPrimarySoundBuffer& Device() { return m_device; }
    CSndStrPlayer& Stream() { return m_stream; }

private:
    CPrimarySoundBuffer m_device;
    CSndStrPlayer m_stream;
};
