// The message text engine (g_MessageText): the message files and the argument
// slots that messages are formatted with. The message files are not read yet.
#pragma once

class CMessageFormatter {
public:
    virtual ~CMessageFormatter() = default;
    // Loads every message file and makes file 0 current.
    int Init() { return 1; }
    // Frees every loaded message file; safe when none is loaded.
    void FreeMessageFiles() {}
};

class CMessageText : public CMessageFormatter {};

extern CMessageText g_MessageText;
