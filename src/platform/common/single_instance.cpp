#include "platform/common/single_instance.h"

#include "platform/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace plat::instance {

namespace {

constexpr char kRaise[] = "raise\n";

struct Holder {
    int lockFd = -1;
    int listenFd = -1;
    std::string socketPath;
    std::thread listener;
};

// Never destroyed: a process that ends by exit() while holding the lock must
// not meet a joinable listener thread in a destructor.
Holder& H() {
    static Holder& h = *new Holder;
    return h;
}

// A folder where nobody else can put or replace a file: a real folder (not a
// link) of ours that no one else may write to.
bool PrivateFolder(const std::string& dir) {
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 022) == 0;
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

std::string SafeName(const std::string& name) {
    std::string safe;
    for (char c : name) safe += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
    return safe + "-" + std::to_string(getuid());
}

// The running copy's side: each connection of a process of this user that
// says "raise" asks for the window. Anything else is dropped unread.
void Listen(
    int fd,
    std::function<void()> onRaise) {  // NOLINT(performance-unnecessary-value-param) the thread owns its callback
    for (;;) {
        int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors or memory for a moment: try again shortly
            // rather than stop listening for good.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                usleep(20 * 1000);
                continue;
            }
            return;  // the socket was shut down: the holder is leaving
        }
        ucred peer{};
        socklen_t len = sizeof peer;
        bool ours = getsockopt(c, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == getuid();
        char buf[sizeof kRaise] = {};
        size_t got = 0;
        std::string why = "the peer closed";
        if (ours) {
            // A peer that says nothing does not hold the listener up for long;
            // a busy machine may keep a real second start from writing its
            // word for a moment after it connected.
            timeval tv{5, 0};
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            while (got < sizeof kRaise - 1) {
                ssize_t n = recv(c, buf + got, sizeof kRaise - 1 - got, 0);
                // A socket with a receive time-out is not restarted after a
                // signal: an interrupted wait goes on waiting.
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) why = std::strerror(errno);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
        }
        close(c);
        const bool raise = ours && got == sizeof kRaise - 1 && std::memcmp(buf, kRaise, got) == 0;
        if (ours && !raise)
            DebugLog("a request to come forward was not understood (" + std::to_string(got) + " bytes; " + why + ")");
        if (raise && onRaise) onRaise();
    }
}

// Binds the socket beside the lock; a file left there by a holder that died
// is replaced (only the lock's holder gets here).
int OpenListener(const std::string& path) {
    sockaddr_un addr;
    if (!FillAddress(path, addr)) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The second start's side. The holder may still be starting up and not yet
// listening: a few tries over about a second.
void AskToRaise(const std::string& path) {
    sockaddr_un addr;
    if (!FillAddress(path, addr)) return;
    for (int attempt = 0; attempt < 20; ++attempt) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            const ssize_t n = send(fd, kRaise, sizeof kRaise - 1, MSG_NOSIGNAL);
            if (n != static_cast<ssize_t>(sizeof kRaise - 1))
                DebugLog("the running copy was reached but not asked to come forward: " +
                         std::string(n < 0 ? std::strerror(errno) : "short write"));
            close(fd);
            return;
        }
        const int err = errno;
        close(fd);
        if (attempt == 19) DebugLog("the running copy could not be reached: " + std::string(std::strerror(err)));
        usleep(50 * 1000);
    }
}

}  // namespace

std::string Folder() {
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r == '/' && PrivateFolder(r)) return r;
    std::string dir = "/tmp/tessaly-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);  // fails harmlessly when it is there
    return PrivateFolder(dir) ? dir : std::string();
}

bool Acquire(const std::string& name, std::function<void()> onRaise) {
    Holder& h = H();
    if (h.lockFd >= 0) return true;
    const std::string dir = Folder();
    if (dir.empty()) {
        DebugLog("no private folder for the single-instance lock; starting without it");
        return true;
    }
    const std::string base = dir + "/" + SafeName(name);
    int fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        DebugLog("cannot open the single-instance lock " + base + ".lock; starting without it");
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        AskToRaise(base + ".sock");
        return false;
    }
    h.lockFd = fd;
    h.socketPath = base + ".sock";
    h.listenFd = OpenListener(h.socketPath);
    if (h.listenFd < 0) {
        DebugLog("cannot listen on " + h.socketPath + ": a second start will not bring this window forward");
        h.socketPath.clear();
    } else {
        h.listener = std::thread(Listen, h.listenFd, std::move(onRaise));
    }
    return true;
}

void Release() {
    Holder& h = H();
    if (h.listenFd >= 0) {
        // Wakes the listener out of accept().
        shutdown(h.listenFd, SHUT_RDWR);
        if (h.listener.joinable()) h.listener.join();
        close(h.listenFd);
        h.listenFd = -1;
    }
    if (!h.socketPath.empty()) unlink(h.socketPath.c_str());
    h.socketPath.clear();
    if (h.lockFd >= 0) {
        flock(h.lockFd, LOCK_UN);
        close(h.lockFd);
        h.lockFd = -1;
    }
}

}  // namespace plat::instance
