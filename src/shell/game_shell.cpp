#include "shell/game_shell.h"

#include "engine/waits.h"

CGameShell g_Shell;

void CGameShell::RequestGameOver(uint32_t kind, int32_t id, uint32_t style) {
    m_requestCode = REQUEST_GAME_OVER;
    m_requestKind = kind;
    m_requestId = id;
    m_requestStyle = style;
}

void CGameShell::RequestEnding(uint32_t kind, int32_t id) {
    m_requestCode = REQUEST_ENDING;
    m_requestKind = kind;
    m_requestId = id;
}

int CGameShell::nRunTitleScreen() { return bWaitTenthsUnlessInput(6000) ? 1 : 0; }
