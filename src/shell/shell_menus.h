// The shell's menus in play: the system menu (save, load, settings, the card
// catalogue, the person editor and leaving) with its leave sub-menu, and the
// information menu, the player's index of the world's pages.
#pragma once

#include <cstdint>

// The system menu; `savingAllowed` is 1 where the game can be saved (the
// scenes' status panel, the siege), 0 in field battles and fights.
void RunSystemMenu(int savingAllowed);
// The leave sub-menu: back to the title or quit, each after its question;
// 1 when a leave request was posted.
int RunQuitMenu();
// The information menu: its pages open again until cancelled; -1 then, or the
// entry after which a place was marked on the map.
int32_t RunInfoMenu();
// A text the shell itself shows (UTF-8 in the source, Big5 here).
const char* ShellText(const char* utf8);
// What the talk window says for a page that this build does not have yet.
const char* GetNotAvailableText();
// The protagonist's own catalogue cards: their list at z with the close label
// of `closeLabelKind`, or the talk window's word that he has none.
void ShowOwnItemListScreen(uint32_t z, uint32_t closeLabelKind);
// The protagonist's valuables: their list at z with the close label of
// `closeLabelKind`, or the talk window's word that he has none.
void ShowItemListScreen(uint32_t z, uint32_t closeLabelKind);
// The persons the player knows of, and the places held, for information.
void ShowRolePersonListScreen();
void ShowPlaceListScreen();
// The protagonist's trade goods, and the map of the places held.
void ShowGoodsListScreen();
void ShowPlaceMapScreen();
