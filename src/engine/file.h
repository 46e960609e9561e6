// CFile: the one file object of the program. Every data file, save, system
// file, scenario, message file, image archive, map grid and the support log is
// read or written through it. A file is named by a folder kind and a name, and
// every read and write pumps one message before and one after, so the frame
// window stays responsive during long loads.
#pragma once

#include <cstdint>
#include <string>

namespace plat {
struct File;
}

// The folder a name is taken relative to. Any other value uses the name as
// given (relative to the working folder when it is not absolute).
enum FolderKind : uint32_t {
    FOLDER_PROGRAM = 0,  // the folder of the program's executable
    FOLDER_SAVE = 1,     // the save folder
    FOLDER_AS_GIVEN = 2,
    FOLDER_PARTS = 3,  // the parts folder
    FOLDER_USER = 4,   // the user folder
};

// Where the folder kinds lead: each gives the native path of a name below its
// folder, empty when none can be formed. The application registers them
// before its first file is opened; a kind with none names no file.
struct FolderPaths {
    std::string (*program)(const std::string& name) = nullptr;
    std::string (*save)(const std::string& name) = nullptr;
    std::string (*parts)(const std::string& name) = nullptr;
    std::string (*user)(const std::string& name) = nullptr;
};
void RegisterFolderPaths(const FolderPaths& paths);

// The native path of (name, kind); empty when it cannot be formed.
std::string ResolveFolderPath(const char* name, uint32_t kind);

class CFile {
public:
    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Each open first closes a file that is still open. The second argument is
    // ignored (callers pass a word that the program never used).
    // Creates or truncates the file for writing.
    bool bCreate(const char* name, uint32_t unused, uint32_t kind);
    // Opens an existing file for reading.
    bool bOpen(const char* name, uint32_t unused, uint32_t kind);
    // Opens an existing file for reading and writing.
    bool bOpenReadWrite(const char* name, uint32_t unused, uint32_t kind);
    // Creates a temporary file beside the named one and writes there: the named
    // file is replaced only by bCommitReplace, so a write cut off by a full disc,
    // a size limit or a crash never harms the file that was there.
    bool bCreateReplacing(const char* name, uint32_t kind);
    // Removes the temporary file that a replacing write of (name, kind) left
    // behind when the program was killed before it committed.
    static void ClearStaleReplacement(const char* name, uint32_t kind);
    // Flushes the temporary file to the disc, closes it, renames it over the
    // named file and syncs the folder. false when any of that or any write
    // since bCreateReplacing failed: the old file is kept and the temporary
    // file removed.
    bool bCommitReplace();
    // Forces what was written out to the disc.
    bool bFlush();
    // Closes; a replacing write that was not committed is thrown away.
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }

    // false when the file is not open (the buffer and the count are left
    // alone); otherwise true for a read that worked, even a short one at the end
    // of the file: the count tells how many bytes came.
    bool Read(void* buffer, uint32_t count, uint32_t* done);
    // false when not open or not every byte could be written.
    bool Write(const void* buffer, uint32_t count, uint32_t* done);
    // For records that must come or go whole: true only when all count bytes
    // were read (or written).
    bool bReadAll(void* buffer, uint32_t count);
    bool bWriteAll(const void* buffer, uint32_t count);

    // Sets the position from the start; returns the new position (0xFFFFFFFF
    // when the file is not open or the seek failed).
    uint32_t Seek(uint32_t offset);
    // The size in bytes (0 when not open).
    uint32_t GetSize() const;
    // The last write time as a FILETIME (100 ns since 1601); false when unknown.
    bool GetWriteTime(uint64_t& fileTime) const;

    const std::string& Path() const { return m_path; }

private:
    bool OpenPath(const char* name, uint32_t kind, int mode);

    plat::File* m_handle = nullptr;
    std::string m_path;
    std::string m_replaceTarget;  // the file a replacing write will replace
    bool m_writeFailed = false;
};
