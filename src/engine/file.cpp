/*
 * Turns a folder kind and a name into a native path and does the file work on it through the
 * platform layer. The openers share one handle and one path, so opening again closes the earlier
 * file first. A plain open goes through OpenPath; a replacing write goes from bCreateReplacing
 * through Write to bCommitReplace, and a set m_replaceTarget marks it as not yet committed. Close
 * in that state deletes the temporary file.
 */
#include "engine/file.h"

#include "engine/app.h"
#include "platform/platform.h"

namespace {

enum Mode { kCreate, kRead, kReadWrite };

FolderPaths g_folderPaths;

std::string InFolder(std::string (*path)(const std::string&), const std::string& name) {
    // A folder kind with no registered function gives an empty path, which the openers treat as
    // failure.
    return path ? path(name) : std::string();
}

}  // namespace

void RegisterFolderPaths(const FolderPaths& paths) { g_folderPaths = paths; }

std::string ResolveFolderPath(const char* name, uint32_t kind) {
    if (!name) return {};
    std::string n(name);
    switch (kind) {
    case FOLDER_PROGRAM: return InFolder(g_folderPaths.program, n);
    case FOLDER_SAVE: return InFolder(g_folderPaths.save, n);
    case FOLDER_PARTS: return InFolder(g_folderPaths.parts, n);
    case FOLDER_USER: return InFolder(g_folderPaths.user, n);
    default:
        if (n.empty()) return {};
        if (n[0] == '/') return n;
        return plat::ResolvePath(".", n);
    }
}

CFile::~CFile() { Close(); }

bool CFile::OpenPath(const char* name, uint32_t kind, int mode) {
    // A second open of an open file would otherwise leak the first handle.
    Close();
    std::string path = ResolveFolderPath(name, kind);
    if (path.empty()) return false;
    plat::OpenMode om = plat::OpenMode::Read;
    if (mode == kCreate) om = plat::OpenMode::Write;
    if (mode == kReadWrite) {
        // Opening for update never creates the file.
        if (!plat::PathExists(path)) return false;
        om = plat::OpenMode::ReadWrite;
    }
    m_handle = plat::OpenFile(path, om);
    if (!m_handle) return false;
    // Set only once the handle exists, since GetWriteTime asks the platform by this path and not
    // by the handle.
    m_path = path;
    return true;
}

bool CFile::bCreate(const char* name, uint32_t, uint32_t kind) { return OpenPath(name, kind, kCreate); }
bool CFile::bOpen(const char* name, uint32_t, uint32_t kind) { return OpenPath(name, kind, kRead); }
bool CFile::bOpenReadWrite(const char* name, uint32_t, uint32_t kind) { return OpenPath(name, kind, kReadWrite); }

bool CFile::bCreateReplacing(const char* name, uint32_t kind) {
    Close();
    std::string target = ResolveFolderPath(name, kind);
    if (target.empty()) return false;
    // The temporary file sits in the target's own folder, so the rename in bCommitReplace stays
    // within one folder.
    std::string temp = target + ".tmp";
    // A temporary file killed half-written goes first, so that its space is
    // free for this write.
    if (plat::PathExists(temp)) plat::RemoveFile(temp);
    m_handle = plat::OpenFile(temp, plat::OpenMode::Write);
    if (!m_handle) return false;
    m_path = temp;
    m_replaceTarget = target;
    m_writeFailed = false;
    return true;
}

void CFile::ClearStaleReplacement(const char* name, uint32_t kind) {
    const std::string target = ResolveFolderPath(name, kind);
    if (target.empty()) return;
    const std::string temp = target + ".tmp";
    if (plat::PathExists(temp)) plat::RemoveFile(temp);
}

bool CFile::bFlush() { return m_handle && plat::FlushFile(m_handle); }

bool CFile::bCommitReplace() {
    if (!m_handle || m_replaceTarget.empty()) return false;
    // A failed write skips the flush, but the handle is still closed below, before the rename or
    // the removal.
    bool ok = !m_writeFailed && plat::FlushFile(m_handle);
    plat::CloseFile(m_handle);
    m_handle = nullptr;
    // Copies are taken because both members are cleared before the rename; a later Close then has
    // nothing left to discard.
    std::string temp = m_path, target = m_replaceTarget;
    m_path.clear();
    m_replaceTarget.clear();
    ok = ok && plat::RenameFile(temp, target);
    if (!ok) {
        plat::RemoveFile(temp);
        return false;
    }
    // The rename changes an entry of the folder, so the folder is synced as well. A target
    // "save/a.dat" syncs "save", and a name without a slash syncs ".". The return value does not
    // depend on this sync.
    const size_t slash = target.rfind('/');
    plat::SyncDirectory(slash == std::string::npos ? std::string(".") : target.substr(0, slash));
    return true;
}

void CFile::Close() {
    if (!m_handle) return;
    plat::CloseFile(m_handle);
    m_handle = nullptr;
    // While a target is set, m_path names the temporary file, so this removes that one and leaves
    // the named file alone.
    if (!m_replaceTarget.empty()) {
        plat::RemoveFile(m_path);
        m_replaceTarget.clear();
    }
    m_path.clear();
}

// A read or a write blocks by itself: the pumps around it take what is
// pending without idling a millisecond each, or a save made of many small
// writes would spend most of its time asleep.
bool CFile::Read(void* buffer, uint32_t count, uint32_t* done) {
    if (!m_handle) return false;
    const CPollIdleScope noIdle(false);
    g_App.bPumpMessage();
    size_t n = plat::ReadFile(m_handle, buffer, count);
    g_App.bPumpMessage();
    if (done) *done = static_cast<uint32_t>(n);
    return true;
}

bool CFile::Write(const void* buffer, uint32_t count, uint32_t* done) {
    if (!m_handle) return false;
    const CPollIdleScope noIdle(false);
    g_App.bPumpMessage();
    size_t n = plat::WriteFile(m_handle, buffer, count);
    g_App.bPumpMessage();
    if (done) *done = static_cast<uint32_t>(n);
    // The flag stays set until the next bCreateReplacing, so bCommitReplace refuses even when a
    // caller ignored this false.
    if (n != count) m_writeFailed = true;
    return n == count;
}

bool CFile::bReadAll(void* buffer, uint32_t count) {
    uint32_t done = 0;
    return Read(buffer, count, &done) && done == count;
}

bool CFile::bWriteAll(const void* buffer, uint32_t count) {
    uint32_t done = 0;
    return Write(buffer, count, &done) && done == count;
}

uint32_t CFile::Seek(uint32_t offset) {
    if (!m_handle) return 0xFFFFFFFFu;
    int64_t pos = plat::SeekFile(m_handle, offset, plat::SeekFrom::Begin);
    return pos < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(pos);
}

uint32_t CFile::GetSize() const {
    if (!m_handle) return 0;
    int64_t size = plat::FileSize(m_handle);
    if (size < 0) return 0;
    // A size past 32 bits is reported as 0xFFFFFFFF instead of wrapping to a small number.
    return size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

bool CFile::GetWriteTime(uint64_t& fileTime) const {
    if (!m_handle) return false;
    int64_t seconds = plat::FileWriteTime(m_path);
    if (seconds <= 0) return false;
    constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ull;
    // One second into 1970 gives (1 + 11644473600) * 10000000 = 116444736010000000. Zero and
    // negative times were refused above as unknown.
    fileTime = (static_cast<uint64_t>(seconds) + kSecondsFrom1601To1970) * 10000000ull;
    return true;
}
