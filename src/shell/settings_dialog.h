// The settings window of a new game in its least form: the title "環境設定"
// on a framed sheet with "決定" and "返回"; the full window with its volumes
// and options replaces it.
#pragma once

// 1 when confirmed, 0 when cancelled.
int RunSettingsDialog(int newGame);
