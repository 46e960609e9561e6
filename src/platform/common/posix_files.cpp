// Files, folders, paths and the single-instance lock on POSIX systems; shared
// by both backends.
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

// An open file as callers hold it: made by OpenFile, and released with its descriptor by
// CloseFile.
struct File {
    int fd = -1;
};

namespace {

// Lowers byte by byte. The cast matters because tolower is undefined for negative char values.
std::string Fold(const std::string& s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// On a mismatch the last '*' takes one more byte and matching resumes after it. For "*.sav" and
// "a.b.sav" the first dot matches, 's' fails against 'b', and the star grows until it covers
// "a.b". Remembering only the latest star is enough, as it can absorb whatever an earlier one
// could.
bool MatchFrom(const char* p, const char* n) {
    // Iterative '*' matching with one backtrack point.
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*n) {
        // Tested before the literal comparison, so a '*' in the name itself cannot use up the
        // wildcard.
        if (*p == '*') {
            starP = ++p;
            starN = n;
        } else if (*p == '?' || (*p && std::tolower(static_cast<unsigned char>(*p)) ==
                                           std::tolower(static_cast<unsigned char>(*n)))) {
            ++p;
            ++n;
        } else if (starP) {
            p = starP;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}

}  // namespace

// The whole name must match, without regard to case. A dot is an ordinary character, so "*.*" does
// not match "README".
bool MatchWildcard(const std::string& pattern, const std::string& name) {
    return MatchFrom(pattern.c_str(), name.c_str());
}

// A folder that cannot be opened gives an empty list, the same as one without matches.
std::vector<DirEntry> ListDirectory(const std::string& dir, const std::string& pattern) {
    std::vector<DirEntry> out;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!MatchWildcard(pattern, name)) continue;
        DirEntry entry;
        entry.name = name;
        struct stat st {};
        std::string full = dir;
        full.append("/").append(name);
        // Follows links, so a link to a folder is listed as a folder. An entry that cannot be
        // examined, such as a dangling link, is still listed with its default fields.
        if (stat(full.c_str(), &st) == 0) {
            entry.isDirectory = S_ISDIR(st.st_mode);
            entry.size = static_cast<uint64_t>(st.st_size);
        }
        out.push_back(std::move(entry));
    }
    closedir(d);
    // readdir promises no order. Names equal but for case are ordered by their bytes, "A.dat"
    // before "a.dat", so the result is the same each time.
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
        std::string fa = Fold(a.name), fb = Fold(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    return out;
}

// Finds a path written with either slash and in any case on a case-sensitive disc. With
// "data/MAP.DAT" under the base, "DATA\Map.dat" gives base/data/MAP.DAT. The base is used as
// given, and a leading slash in the relative path is ignored.
std::string ResolvePath(const std::string& base, const std::string& relative) {
    std::string current = base.empty() ? std::string(".") : base;
    bool matching = true;
    size_t i = 0;
    // After the last part i is size + 1, which ends the loop; i equal to size gives an empty part,
    // which is skipped.
    while (i <= relative.size()) {
        size_t j = relative.find_first_of("\\/", i);
        if (j == std::string::npos) j = relative.size();
        std::string part = relative.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == ".") continue;
        if (matching) {
            std::string exact = current;
            exact.append("/").append(part);
            struct stat st {};
            // The exact spelling wins over other cases, and spares reading the folder.
            if (part == ".." || stat(exact.c_str(), &st) == 0) {
                current = exact;
                continue;
            }
            std::string found;
            if (DIR* d = opendir(current.c_str())) {
                std::string want = Fold(part);
                std::vector<std::string> hits;
                while (dirent* e = readdir(d))
                    if (Fold(e->d_name) == want) hits.push_back(e->d_name);
                closedir(d);
                // Where several names differ only in case, the first in byte order is taken, not
                // whichever readdir gives first.
                std::sort(hits.begin(), hits.end());
                if (!hits.empty()) found = hits.front();
            }
            if (found.empty()) {
                // Nothing below a missing part can exist, so the rest is added as written. The
                // result can still name a file about to be created.
                matching = false;
                current += "/" + part;
            } else {
                current += "/" + found;
            }
        } else {
            current += "/" + part;
        }
    }
    return current;
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(const std::string& path) {
    if (IsDirectory(path)) return true;
    // Makes one level only; the parent must exist. The second check accepts a folder that another
    // process made in between.
    return mkdir(path.c_str(), 0755) == 0 || IsDirectory(path);
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

// An existing target is replaced in one step, which lets WriteSetting swap in its finished
// temporary file.
bool RenameFile(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

// Syncing a file does not by itself secure its name in the folder; this does so after a file is
// created or renamed.
bool SyncDirectory(const std::string& dir) {
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

namespace {
// A write past the file-size limit (ulimit -f) fails as on a full disc, with
// EFBIG, instead of ending the program with SIGXFSZ: saves and captures are
// then refused and the game goes on. Set from the program's start.
[[maybe_unused]] const bool g_sizeLimitSignalIgnored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
}  // namespace

// Write creates the file or empties an existing one. ReadWrite keeps the contents and fails when
// the file is missing.
File* OpenFile(const std::string& path, OpenMode mode) {
    int flags = O_RDONLY;
    if (mode == OpenMode::Write) flags = O_WRONLY | O_CREAT | O_TRUNC;
    if (mode == OpenMode::ReadWrite) flags = O_RDWR;
    int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    struct stat st {};
    // A folder can be opened read-only like a file, so it is turned away here.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    return new File{fd};
}

void CloseFile(File* f) {
    if (!f) return;
    close(f->fd);
    delete f;
}

// Goes on after short reads and signals. A count below `bytes` means the end of the file or an
// error, without telling which.
size_t ReadFile(File* f, void* buffer, size_t bytes) {
    if (!f) return 0;
    size_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < bytes) {
        ssize_t n = read(f->fd, p + done, bytes - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// A count below `bytes` means the write failed part way, as on a full disc; what was written
// before stays in the file.
size_t WriteFile(File* f, const void* buffer, size_t bytes) {
    if (!f) return 0;
    size_t done = 0;
    auto* p = static_cast<const char*>(buffer);
    while (done < bytes) {
        ssize_t n = write(f->fd, p + done, bytes - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// Gives the new position from the start of the file, or -1 on failure.
int64_t SeekFile(File* f, int64_t offset, SeekFrom from) {
    if (!f) return -1;
    int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    off_t r = lseek(f->fd, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

// Asks for the size without moving the read and write position.
int64_t FileSize(File* f) {
    if (!f) return -1;
    struct stat st {};
    if (fstat(f->fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

// There is no buffer of our own to empty, as WriteFile goes straight to the system; this waits for
// the data to reach the disc.
bool FlushFile(File* f) { return f && fsync(f->fd) == 0; }

// In whole seconds; 0 also stands for a file that cannot be examined.
int64_t FileWriteTime(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0;
    return static_cast<int64_t>(st.st_mtime);
}

std::string ExecutableDir() {
    char buf[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0) return ".";
    // readlink adds no terminator. The buffer's extra byte keeps this in range even when n is
    // PATH_MAX.
    buf[n] = 0;
    std::string p(buf);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

namespace {
std::string HomeDir() {
    const char* h = std::getenv("HOME");
    return h && *h ? std::string(h) : std::string();
}

// Reads XDG_DOCUMENTS_DIR from user-dirs.dirs, expanding $HOME.
std::string XdgUserDocuments() {
    std::string cfg = ConfigDir();
    if (cfg.empty()) return {};
    FILE* fp = std::fopen((cfg + "/user-dirs.dirs").c_str(), "r");
    if (!fp) return {};
    std::string result;
    char line[4096];
    // Runs to the end of the file, so the last matching line counts.
    while (std::fgets(line, sizeof line, fp)) {
        std::string s(line);
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (s.compare(0, key.size(), key) != 0) continue;
        s = s.substr(key.size());
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
        // With HOME as /home/u, "$HOME/Docs" becomes /home/u/Docs.
        if (s.compare(0, 5, "$HOME") == 0) s = HomeDir() + s.substr(5);
        result = s;
    }
    std::fclose(fp);
    return result;
}
}  // namespace

std::string ConfigDir() {
    const char* x = std::getenv("XDG_CONFIG_HOME");
    // A relative value is ignored, so the folder does not depend on the current directory.
    if (x && *x == '/') return x;
    std::string home = HomeDir();
    return home.empty() ? std::string() : home + "/.config";
}

// Tries the environment, then the user's folder settings, then Documents under HOME. The folder is
// not checked to exist, and the result is empty when no source gives one.
std::string DocumentsDir() {
    if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && *d == '/') return d;
    std::string fromFile = XdgUserDocuments();
    if (!fromFile.empty()) return fromFile;
    std::string home = HomeDir();
    return home.empty() ? std::string() : home + "/Documents";
}

void DebugLog(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace plat
