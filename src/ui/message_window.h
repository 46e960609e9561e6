// The talk window as the world uses it. Until the toolkit has its windows the
// world's notices are shown nowhere and never wait.
#pragma once

#include "ui/modal_loop.h"

#include <cstdint>

class CMessageWindow {
public:
    // Builds the talk window's parts and pictures once at start-up.
    void Build() {}
    // Frees them at shut-down.
    void Destroy() {}
    // Closes the talk window; safe when it is not open.
    void End() {}
    // Shows message `id` spoken by `speaker` to `listener`; with wait set it
    // waits for a click.
    void ShowMessage(int32_t speaker, int32_t id, int32_t listener, int wait) {}
};

extern CMessageWindow g_MessageWindow;
