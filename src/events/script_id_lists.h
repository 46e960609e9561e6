// The scripts' id list: fill it with every id of a kind, narrow it by an
// attribute, order it, cut ranges out of it, find or pick an element, save
// and restore it. The commands hold the fields the operations read.
#pragma once

#include "events/script_player.h"

#include <cstdint>

class ScriptBlockContext;

// Operations on a list (`command` points at the command's first word; `end`
// bounds its operands).
void FillIdListByKind(CScriptIdList& list, const uint8_t* command, const uint8_t* end);
void FilterIdList(CScriptIdList& list, const uint8_t* command, const uint8_t* end, bool invert);
void FindFirstInIdList(CScriptIdList& list, const uint8_t* command, const uint8_t* end);
void KeepIdListRange(CScriptIdList& list, int first, int last);
void SelectInIdList(CScriptIdList& list, int mode, int parameter);
void ArrangeIdList(CScriptIdList& list, const uint8_t* command, const uint8_t* end);
// The element that mode names, or that the player chose; 65535 for an empty
// list, -1 for a cancelled choice.
int32_t PickFromIdList(CScriptIdList& list, int mode);

// Commands 22..29 on the script player's lists; the command's length.
uint32_t RunIdListCommand(ScriptBlockContext& context, const uint8_t* command, const uint8_t* end);
