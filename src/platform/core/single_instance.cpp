/*
 * Lets one copy per key run at a time and has later starts wake it. claim_single_instance tries
 * for an exclusive flock; when another copy holds it, a start without the tray flag connects to
 * the socket, sends 16 bytes and waits for a one-byte answer, retrying until its deadline. On the
 * other end, WakeListener's GLib callbacks accept peers, gather the 16 bytes, run on_wake and
 * answer. The lock must outlive the listener, because starting and ending a listener both unlink
 * the socket path.
 */
#include "platform/core/single_instance.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "platform/core/instance_key.hpp"

namespace sorvik::platform {

namespace fs = std::filesystem;

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  // Without this check a self-move would close the descriptor and then keep its number.
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

constexpr char kMagic[8] = {'S', 'R', 'V', 'K', 'W', 'A', 'K', 'E'};
constexpr char kAck = 'W';
constexpr std::string_view kBusy = "Окно уже запущенной Sorvik пока недоступно. Повторите попытку.";

std::string system_text(const fs::path& path, int err) { return path.native() + ": " + std::strerror(err); }

// The socket's address. A path that does not fit the address (a long runtime folder) is reached
// through a descriptor of its folder instead: "/proc/self/fd/N/name" names the same place and
// always fits. The descriptor must stay open until bind or connect is done.
struct Address {
  sockaddr_un addr{};
  UniqueFd folder;
};

bool fill_address(const fs::path& path, Address& out) {
  std::memset(&out.addr, 0, sizeof out.addr);
  out.addr.sun_family = AF_UNIX;
  std::string p = path.native();
  // sun_path has 108 bytes including the terminator: a path of 107 bytes is used directly, one of
  // 108 goes through the folder descriptor.
  if (p.size() >= sizeof out.addr.sun_path) {
    out.folder = UniqueFd(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!out.folder) return false;
    p = "/proc/self/fd/" + std::to_string(out.folder.get()) + "/" + path.filename().native();
    if (p.size() >= sizeof out.addr.sun_path) return false;
  }
  std::memcpy(out.addr.sun_path, p.c_str(), p.size() + 1);
  return true;
}

// The kernel records these credentials at connect or listen, so the peer does not supply them
// itself. Both ends of the socket use this check.
bool peer_uid(int fd, uid_t& uid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  uid = cred.uid;
  return true;
}

// unreachable covers every kind of failure, from a missing socket to a late answer; the caller
// treats them alike and tries again.
enum class Wake { woken, unreachable };

// One attempt to hand over to the running copy through its socket.
Wake try_wake(const fs::path& socket_path, std::uint64_t key, std::chrono::milliseconds wait) {
  Address address;
  if (!fill_address(socket_path, address)) return Wake::unreachable;
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return Wake::unreachable;
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address.addr), sizeof address.addr) != 0)
    return Wake::unreachable;
  // The other end must be our own user's program, whatever sits at the path.
  uid_t uid = 0;
  if (!peer_uid(fd.get(), uid) || uid != geteuid()) return Wake::unreachable;
  auto msg = wake_message(key);
  // MSG_NOSIGNAL turns a peer that has already closed into an error return instead of a SIGPIPE
  // that would end the process.
  if (::send(fd.get(), msg.data(), msg.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(msg.size()))
    return Wake::unreachable;
  pollfd p{fd.get(), POLLIN, 0};
  // At least 1, because the time left can be negative once the deadline has passed, and poll takes
  // a negative timeout as "wait forever".
  int ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 1));
  if (::poll(&p, 1, ms) != 1) return Wake::unreachable;
  char ack = 0;
  if (::recv(fd.get(), &ack, 1, 0) != 1 || ack != kAck) return Wake::unreachable;
  return Wake::woken;
}

}  // namespace

Result<fs::path> runtime_folder_in(const fs::path& base) {
  fs::path folder = base / "local.sorvik.desktop";
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link fails the directory test below even when
  // it points to a good folder.
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) return sorvik::unexpected(system_text(folder, errno));
    std::error_code ec;
    fs::create_directories(base, ec);
    // EEXIST is fine: another start may have made the folder in between. The second lstat fetches
    // its details for the checks below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return sorvik::unexpected(system_text(folder, errno));
    if (::lstat(folder.c_str(), &st) != 0) return sorvik::unexpected(system_text(folder, errno));
  }
  if (!S_ISDIR(st.st_mode)) return sorvik::unexpected(system_text(folder, ENOTDIR));
  if (st.st_uid != geteuid()) return sorvik::unexpected(system_text(folder, EPERM));
  // Any group or other permission is taken away: 0755 & 077 leaves 055, so the mode is reset to
  // 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
    return sorvik::unexpected(system_text(folder, errno));
  return folder;
}

// An unset, empty or relative variable passes the choice on to the next one. Once a base is
// chosen, its failure is returned and no other base is tried.
Result<fs::path> runtime_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return runtime_folder_in(runtime);
  // Without a runtime folder: the user's cache folder, as GLib does; never a shared folder.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return runtime_folder_in(cache);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return runtime_folder_in(fs::path(home) / ".cache");
  return sorvik::unexpected(std::string("XDG_RUNTIME_DIR: ") + std::strerror(ENOENT));
}

InstancePlaces instance_places(const fs::path& folder, std::uint64_t key) {
  // The folder is our own and private, so the key alone names the socket: the address has room
  // for 107 bytes only.
  std::string suffix = key_suffix(key);
  return {folder / ("local.sorvik.desktop." + suffix + ".lock"), folder / (suffix + ".sock")};
}

std::array<std::uint8_t, 16> wake_message(std::uint64_t key) {
  std::array<std::uint8_t, 16> m{};
  std::memcpy(m.data(), kMagic, 8);
  // Lowest byte first: key 0x0102 puts 0x02 in m[8], 0x01 in m[9] and zeros in the rest.
  for (int i = 0; i < 8; ++i) m[8 + i] = static_cast<std::uint8_t>(key >> (8 * i));
  return m;
}

bool wake_accepted(uid_t self, uid_t peer, std::span<const std::uint8_t> message, std::uint64_t key) {
  if (self != peer) return false;
  auto want = wake_message(key);
  // The size is compared first, since std::equal would read past the end of a shorter message.
  return message.size() == want.size() && std::equal(want.begin(), want.end(), message.begin());
}

// Each round tries the lock before the socket. That covers a running copy that is not listening
// yet, which a later round can wake, and one that is ending, whose lock a later round can take.
Claim claim_single_instance(const InstancePlaces& places, std::uint64_t key, bool tray, ClaimTiming timing) {
  const auto deadline = std::chrono::steady_clock::now() + timing.deadline;
  for (;;) {
    // Close-on-exec keeps a program started later from inheriting the descriptor and holding the
    // lock after this copy ends. O_NOFOLLOW refuses a symbolic link at the lock path.
    UniqueFd fd(::open(places.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) return ClaimError{system_text(places.lock, errno)};
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return FirstCopy{std::move(fd)};
    if (errno != EWOULDBLOCK) return ClaimError{system_text(places.lock, errno)};
    fd = UniqueFd();
    // A second start with "--tray" never disturbs the running copy.
    if (tray) return HandedOver{};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (try_wake(places.socket, key, std::min(left, std::chrono::milliseconds(2000))) == Wake::woken)
      return HandedOver{};
    // Checked after the attempt, so even a zero deadline gets one try at the lock and the socket.
    if (std::chrono::steady_clock::now() >= deadline) return ClaimError{std::string(kBusy)};
    std::this_thread::sleep_for(timing.pause);
  }
}

// State of the listener, passed to the GLib callbacks as a raw pointer. Each key in peers is an
// open descriptor owned by its entry and closed by drop; a watch or timer of 0 means no source to
// remove.
struct WakeListener::Impl {
  struct Peer {
    std::string got;
    guint watch = 0;
    guint timer = 0;
  };
  UniqueFd listen_fd;
  fs::path socket_path;
  std::uint64_t key = 0;
  std::function<void()> on_wake;
  guint watch = 0;
  std::map<int, Peer> peers;

  // A callback that is ending its own source sets that id to 0 first and leaves the removal to its
  // return value, so only the other source is removed here.
  void drop(int fd) {
    auto it = peers.find(fd);
    if (it == peers.end()) return;
    if (it->second.watch) g_source_remove(it->second.watch);
    if (it->second.timer) g_source_remove(it->second.timer);
    peers.erase(it);
    ::close(fd);
  }

  static gboolean on_accept(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    int fd = ::accept4(self->listen_fd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // The listening socket does not block, so a connection that has vanished meanwhile is just an
    // error; the watch stays on for the next one.
    if (fd < 0) return G_SOURCE_CONTINUE;
    uid_t uid = 0;
    if (!peer_uid(fd, uid) || uid != geteuid()) {
      ::close(fd);
      return G_SOURCE_CONTINUE;
    }
    Peer& peer = self->peers[fd];
    peer.watch = g_unix_fd_add(fd, G_IO_IN, &Impl::on_peer, self);
    // A peer gets two seconds to deliver its message, so a silent one cannot hold its descriptor
    // for long. The destroy function frees the pair whether the timer fires or is removed early.
    peer.timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, 2000,
        +[](gpointer d) -> gboolean {
          auto* pair = static_cast<std::pair<Impl*, int>*>(d);
          auto it = pair->first->peers.find(pair->second);
          if (it != pair->first->peers.end()) {
            it->second.timer = 0;
            pair->first->drop(pair->second);
          }
          return G_SOURCE_REMOVE;
        },
        new std::pair<Impl*, int>(self, fd), +[](gpointer d) { delete static_cast<std::pair<Impl*, int>*>(d); });
    return G_SOURCE_CONTINUE;
  }

  static gboolean on_peer(gint fd, GIOCondition, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    auto it = self->peers.find(fd);
    if (it == self->peers.end()) return G_SOURCE_REMOVE;
    char buf[16];
    // Asks only for what is still missing: after 10 bytes, at most 6 more. The gathered text
    // therefore never exceeds 16 bytes.
    ssize_t n = ::recv(fd, buf, sizeof buf - it->second.got.size(), 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return G_SOURCE_CONTINUE;
    if (n <= 0) {
      it->second.watch = 0;
      self->drop(fd);
      return G_SOURCE_REMOVE;
    }
    it->second.got.append(buf, static_cast<std::size_t>(n));
    if (it->second.got.size() < 16) return G_SOURCE_CONTINUE;
    uid_t uid = 0;
    bool ok = peer_uid(fd, uid) &&
              wake_accepted(geteuid(), uid, std::span(reinterpret_cast<const std::uint8_t*>(it->second.got.data()), 16),
                            self->key);
    // The callback runs before the answer, so the answer tells the second start that the wake was
    // handled. If the callback outlasts the sender's wait, the sender gives up on this connection
    // and may try again.
    if (ok && self->on_wake) self->on_wake();
    if (ok) (void)::send(fd, &kAck, 1, MSG_NOSIGNAL);
    // Looked up afresh because the entry may have gone while on_wake ran.
    it = self->peers.find(fd);
    if (it != self->peers.end()) {
      it->second.watch = 0;
      self->drop(fd);
    }
    return G_SOURCE_REMOVE;
  }
};

WakeListener::WakeListener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The sources point at the Impl, so they are removed before it is freed. The caller must still
// hold the lock here, or the unlink could take away the socket of the next copy.
WakeListener::~WakeListener() {
  if (!impl_) return;
  while (!impl_->peers.empty()) impl_->drop(impl_->peers.begin()->first);
  if (impl_->watch) g_source_remove(impl_->watch);
  ::unlink(impl_->socket_path.c_str());
}

Result<std::unique_ptr<WakeListener>> WakeListener::start(const InstancePlaces& places, std::uint64_t key,
                                                          std::function<void()> on_wake) {
  Address address;
  if (!fill_address(places.socket, address)) return sorvik::unexpected(system_text(places.socket, ENAMETOOLONG));
  auto impl = std::make_unique<Impl>();
  impl->listen_fd = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!impl->listen_fd) return sorvik::unexpected(system_text(places.socket, errno));
  // Whoever holds the lock owns the socket path; anything there is left from an ended copy.
  ::unlink(places.socket.c_str());
  if (::bind(impl->listen_fd.get(), reinterpret_cast<sockaddr*>(&address.addr), sizeof address.addr) != 0)
    return sorvik::unexpected(system_text(places.socket, errno));
  ::chmod(places.socket.c_str(), 0600);
  // Connections are refused until this call, so the narrower mode is requested before anyone can
  // connect.
  if (::listen(impl->listen_fd.get(), 8) != 0) return sorvik::unexpected(system_text(places.socket, errno));
  impl->socket_path = places.socket;
  impl->key = key;
  impl->on_wake = std::move(on_wake);
  // The raw pointer stays good after the move below, which hands over ownership without moving the
  // Impl itself.
  impl->watch = g_unix_fd_add(impl->listen_fd.get(), G_IO_IN, &Impl::on_accept, impl.get());
  return std::unique_ptr<WakeListener>(new WakeListener(std::move(impl)));
}

}  // namespace sorvik::platform
