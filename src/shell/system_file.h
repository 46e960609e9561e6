// The system file "savedata.qzr": what the player has seen and the settings
// that outlive a game. The file is not read yet: the shell keeps its defaults.
#pragma once

class CSystemFile {
public:
    // Reads the file; 0 while the file is not read.
    int bLoad() { return 0; }
    // Copies the file's two settings words into the game shell.
    void CopySettingsToShell() {}
};

extern CSystemFile g_SystemFile;
