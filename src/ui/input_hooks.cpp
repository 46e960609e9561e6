/*
 * Keeps a table of callbacks and one flag; a tick calls the non-null entries while the flag is
 * set.
 */
#include "ui/input_hooks.h"

namespace {
InputHookFn g_hooks[kInputHookCount] = {};
bool g_hooksOn = false;
}  // namespace

void ResetInputHooks() {
    for (auto& h : g_hooks) h = nullptr;
    g_hooksOn = false;
}

void ClearInputHooks() { ResetInputHooks(); }

void RunInputHooks() {
    if (!g_hooksOn) return;
    for (InputHookFn h : g_hooks)
        if (h) h();
}
