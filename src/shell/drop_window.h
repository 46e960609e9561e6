// The shell's screens free their pictures the same way: off the screen,
// surfaces released, deleted; the holder is left null.
#pragma once

template <class W>
void DropWindow(W*& w) {
    if (!w) return;
    w->Detach();
    w->Reset();
    delete w;
    w = nullptr;
}
