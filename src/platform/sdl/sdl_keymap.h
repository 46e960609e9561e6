// SDL keys to Windows virtual-key codes: the game compares key presses with
// VK numbers, so the backend reports keys the way a PC keyboard under Windows
// would.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace plat::sdl {

// The virtual-key code of a key, or 0 for keys a PC keyboard does not have.
// Letters and digits follow the keyboard layout (the keycode); everything else
// follows the key's position (the scancode), as VK_OEM_* codes do on a US
// layout. With Num Lock off the number pad gives the cursor keys.
uint32_t VirtualKey(SDL_Keycode key, SDL_Scancode scancode, uint16_t sdlMods);

// Mod* bits of platform.h from SDL's modifier state.
uint32_t ModBits(uint16_t sdlMods);

// The character byte that Windows sends with the key (Enter 13, Tab 9,
// Backspace 8, Esc 27), or 0. Printable characters come as text input.
uint8_t ControlChar(uint32_t vk, uint16_t sdlMods);

}  // namespace plat::sdl
