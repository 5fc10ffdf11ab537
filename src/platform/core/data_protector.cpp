/*
 * Seals small values with AES-256-GCM under one key per user and opens them again. The key comes
 * from the Secret Service or, when that can't serve, from a private key file; whichever answers
 * first is kept in memory with its origin. protect and unprotect take the lock only while they
 * fetch the key, then run the cipher without it. A sealed value is the magic, the nonce, the
 * ciphertext and the tag, in that order.
 */
#include "platform/core/data_protector.hpp"
#include "base/try.hpp"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sorvik::platform {
namespace {

// Where the ciphertext begins. Both directions rely on it, so a change to the magic or the nonce
// size makes values sealed earlier unreadable.
constexpr std::size_t kHeader = DataProtector::kMagic.size() + DataProtector::kNonceSize;
// EVP takes int lengths: long values go through in pieces.
constexpr std::size_t kPiece = std::size_t{1} << 30;

// Freeing the context also clears the key material inside it, on the error returns as well.
struct CipherFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Owns one descriptor; a negative number means none. Copying is off because two owners would close
// the same number twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Gives the descriptor up without closing it, so that create_key_file can close it itself and
  // see whether that failed.
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }

 private:
  int fd_;
};

std::string errno_text(std::string_view what, int err) { return std::string(what) + ": " + std::strerror(err); }

// ---- The Secret Service ---------------------------------------------------------------------

const SecretSchema* key_schema() {
  static const SecretSchema schema = {
      "local.sorvik.desktop.UserKey",
      SECRET_SCHEMA_NONE,
      {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
  };
  return &schema;
}
// Stored and looked up as the item's attribute. With another text the stored key would no longer
// be found, and a new one would be made in its place.
constexpr const char* kPurpose = "data protection";

// A session bus we could reach without starting one (libsecret would otherwise try to
// autolaunch a bus).
bool session_bus_known() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // A given address is not tried out here; a dead one shows up later as an unreachable service.
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat st {};
  std::string bus = std::string(runtime) + "/bus";
  return ::stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Upper-case digits count as invalid, which matches the lower-case form service_store writes.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Nothing here may bring up a prompt (the service's unlock or new-keyring dialogs): a locked
// key fails the lookup, and a new key goes to the service only into an unlocked collection.
struct ServiceRef {
  SecretService* service = nullptr;
  ~ServiceRef() {
    if (service != nullptr) g_object_unref(service);
  }
};

// The table holds bare pointers and frees neither keys nor values, so both must be strings that
// outlive it, as these constants do.
struct Attributes {
  GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
  Attributes() { g_hash_table_insert(table, const_cast<char*>("purpose"), const_cast<char*>(kPurpose)); }
  ~Attributes() { g_hash_table_unref(table); }
};

// The outcomes lead different ways in key(): "locked" refuses the request, "absent" may create a
// key, and "unreachable" goes on to the key file.
enum class Lookup { found, absent, locked, unreachable };

// The stored key as 64 lower-case hex digits.
Lookup service_lookup(SecretService* service, WipingBuffer& key) {
  Attributes attributes;
  GError* error = nullptr;
  // Without the unlock flag a locked item is returned as it is, with no dialog. Without the flag
  // for all matches, at most one item comes back.
  GList* items =
      secret_service_search_sync(service, key_schema(), attributes.table, SECRET_SEARCH_LOAD_SECRETS, nullptr, &error);
  if (error != nullptr) {
    g_error_free(error);
    return Lookup::unreachable;
  }
  if (items == nullptr) return Lookup::absent;
  // Stays "locked" both for an item that says so and for one whose secret was not loaded.
  Lookup result = Lookup::locked;
  auto* item = static_cast<SecretItem*>(items->data);
  SecretValue* value = secret_item_get_locked(item) ? nullptr : secret_item_get_secret(item);
  if (value != nullptr) {
    gsize n = 0;
    const gchar* text = secret_value_get(value, &n);
    // Text of the wrong length or with other characters is reported as unreachable, not absent, so
    // the caller doesn't store a new key over an item it can't read.
    bool good = text != nullptr && n == 2 * DataProtector::kKeySize;
    key.wipe();
    for (gsize i = 0; good && i < n; i += 2) {
      int hi = hex_digit(text[i]);
      int lo = hex_digit(text[i + 1]);
      if (hi < 0 || lo < 0) good = false;
      else key.push_back(static_cast<char>(hi * 16 + lo));
    }
    secret_value_unref(value);
    if (!good) key.wipe();
    result = good ? Lookup::found : Lookup::unreachable;
  }
  g_list_free_full(items, g_object_unref);
  return result;
}

// False means that nothing was stored, and the caller must not use this key as the service's key.
bool service_store(SecretService* service, const WipingBuffer& key) {
  GError* error = nullptr;
  SecretCollection* collection =
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  if (error != nullptr) g_error_free(error);
  if (collection == nullptr) return false;
  bool locked = secret_collection_get_locked(collection) != FALSE;
  g_object_unref(collection);
  if (locked) return false;

  static constexpr char digits[] = "0123456789abcdef";
  WipingBuffer hex;
  hex.reserve(2 * key.size());
  for (char c : key.view()) {
    // char may be signed; without the cast a byte such as 0xAF could be negative and index outside
    // the digits. As unsigned it gives 10 and 15, "af".
    auto b = static_cast<unsigned char>(c);
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  SecretValue* value = secret_value_new(hex.data(), static_cast<gssize>(hex.size()), "text/plain");
  Attributes attributes;
  error = nullptr;
  gboolean stored = secret_service_store_sync(service, key_schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                              "Sorvik data protection key", value, nullptr, &error);
  secret_value_unref(value);
  if (error != nullptr) g_error_free(error);
  return stored != FALSE;
}

Result<WipingBuffer> fresh_key() {
  unsigned char bytes[DataProtector::kKeySize];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return sorvik::unexpected(std::string("no random bytes"));
  WipingBuffer key(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
  // The buffer has its own copy by now, so the one on the stack is cleared.
  wipe_bytes(bytes, sizeof bytes);
  return key;
}

// ---- The key file -----------------------------------------------------------------------------

Result<WipingBuffer> read_key_file(const std::filesystem::path& path) {
  // A symbolic link in the file's place is refused. The checks below use the open descriptor, so
  // they apply to the very file that is then read.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return sorvik::unexpected(errno_text("key file", errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return sorvik::unexpected(errno_text("key file", errno));
  // The mask picks the group and other permission bits: 0600 passes, while 0640 leaves 040 and is
  // refused.
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    return sorvik::unexpected(std::string("key file: not a private file of this user"));
  if (st.st_size != static_cast<off_t>(DataProtector::kKeySize))
    return sorvik::unexpected(std::string("key file: wrong size"));
  char bytes[DataProtector::kKeySize];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t r = ::read(fd.get(), bytes + got, sizeof bytes - got);
    // An interrupted read is repeated; a result of 0 means the file ended early and fails below.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      wipe_bytes(bytes, sizeof bytes);
      return sorvik::unexpected(std::string("key file: short read"));
    }
    got += static_cast<std::size_t>(r);
  }
  WipingBuffer key(std::string_view(bytes, sizeof bytes));
  wipe_bytes(bytes, sizeof bytes);
  return key;
}

// Missing folders of the path are made 0700.
bool make_folders(const std::filesystem::path& folder) {
  // The parent of a relative one-part path is empty, which ends the recursion.
  if (folder.empty()) return true;
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  // Climbs until a folder exists, then makes the missing ones on the way back: with ~/.local
  // present, first share, then the folder inside it.
  if (!make_folders(folder.parent_path())) return false;
  // EEXIST is fine: another process made the folder after the lstat.
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// write may take only part of the bytes, so the rest is offered again. A result of 0 counts as
// failure, or the loop could spin forever.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t r = ::write(fd, bytes.data(), bytes.size());
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(r));
  }
  return true;
}

// The new key goes to a file of its own first and is linked into place whole, so a crash never
// leaves a short key file and of two processes starting at once both end with the winner's key.
Result<WipingBuffer> create_key_file(const std::filesystem::path& path) {
  auto key = fresh_key();
  if (!key) return key;
  unsigned char salt[8];
  if (RAND_bytes(salt, sizeof salt) != 1) return sorvik::unexpected(std::string("no random bytes"));
  // The temporary name sits beside the final one because a hard link can't cross file systems.
  // Eight random bytes give it 16 hex digits.
  std::string temp = path.string() + ".new-";
  for (unsigned char b : salt) {
    temp += "0123456789abcdef"[b >> 4];
    temp += "0123456789abcdef"[b & 15];
  }
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return sorvik::unexpected(errno_text("key file", errno));
  // The data must reach the disk before the final name exists, or a crash could leave that name on
  // an incomplete file.
  bool written = ::fchmod(fd.get(), 0600) == 0 && write_all(fd.get(), key->view()) && ::fsync(fd.get()) == 0;
  int closed = ::close(fd.release());
  if (!written || closed != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return sorvik::unexpected(errno_text("key file", err));
  }
  // link fails when the name is taken, where rename would replace a key another process may
  // already have sealed values with.
  int linked = ::link(temp.c_str(), path.c_str());
  // Saved before unlink can change errno.
  int err = errno;
  ::unlink(temp.c_str());
  if (linked != 0) {
    if (err == EEXIST) return read_key_file(path);
    return sorvik::unexpected(errno_text("key file", err));
  }
  // Syncing the folder makes the new name itself last through a crash. A failure here is ignored,
  // as the key is already in place.
  Fd dir(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return key;
}

}  // namespace

// Like the data folder, but HOME is the only fallback, with no passwd lookup. An empty or relative
// XDG_DATA_HOME counts as unset.
Result<std::filesystem::path> default_key_file() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  if (data != nullptr && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return sorvik::unexpected(std::string("no home folder"));
    base = std::filesystem::path(home) / ".local" / "share";
  }
  return base / "local.sorvik.desktop" / "user.key";
}

Result<WipingBuffer> key_from_file(const std::filesystem::path& path) {
  struct stat st {};
  // lstat also sees a dangling link, which read_key_file then refuses instead of a new key being
  // made.
  if (::lstat(path.c_str(), &st) == 0) return read_key_file(path);
  // Only a file that is really missing leads to a new key. Any other error is reported, since a
  // fresh key could not open values sealed under the existing one.
  if (errno != ENOENT) return sorvik::unexpected(errno_text("key file", errno));
  if (!make_folders(path.parent_path())) return sorvik::unexpected(errno_text("key folder", errno));
  return create_key_file(path);
}

// Built once, on first use, even with several threads, and never destroyed, so code that runs late
// at exit can still use it.
DataProtector& DataProtector::current_user() {
  static DataProtector* protector = [] {
    Options options;
    auto file = default_key_file();
    // Without a home folder the path stays empty, and key() can then succeed only through the
    // Secret Service.
    if (file) options.key_file = *file;
    return new DataProtector(std::move(options));
  }();
  return *protector;
}

// The caller must hold lock_. The pointer leads to key_ itself, which is not replaced once set, so
// callers may go on using it after unlocking. A failure stores nothing, and the next call starts
// over.
Result<const WipingBuffer*> DataProtector::key() {
  if (key_) return &*key_;
  WipingBuffer found;
  if (options_.secret_service && session_bus_known()) {
    ServiceRef ref;
    GError* error = nullptr;
    ref.service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (error != nullptr) g_error_free(error);
    switch (ref.service == nullptr ? Lookup::unreachable : service_lookup(ref.service, found)) {
      case Lookup::found:
        key_ = std::move(found);
        origin_ = "secret service";
        return &*key_;
      case Lookup::locked:
        // Asking would mean a prompt; the next request tries again.
        return sorvik::unexpected(std::string("the key is locked in the Secret Service"));
      case Lookup::absent: {
        // A key file made while no service ran keeps serving what it sealed.
        struct stat st {};
        if (!options_.key_file.empty() && ::lstat(options_.key_file.c_str(), &st) == 0) break;
        SORVIK_TRY(made, fresh_key());
        if (service_store(ref.service, *made)) {
          key_ = std::move(*made);
          origin_ = "secret service";
          return &*key_;
        }
        // The key could not be stored, so it is dropped unused; the key file supplies one that
        // will still be there at the next start.
        break;
      }
      case Lookup::unreachable: break;
    }
  }
  if (options_.key_file.empty()) return sorvik::unexpected(std::string("no place for the key"));
  SORVIK_TRY(file, key_from_file(options_.key_file));
  key_ = std::move(*file);
  origin_ = "key file";
  return &*key_;
}

// Locks because key() writes origin_, but doesn't load a key itself.
std::string_view DataProtector::key_origin() {
  std::lock_guard guard(lock_);
  return origin_;
}

Result<Sealed> DataProtector::protect(std::span<const std::uint8_t> plain) {
  if (plain.size() > kMaxPlain) return sorvik::unexpected(std::string("value too large"));
  const WipingBuffer* k = nullptr;
  {
    std::lock_guard guard(lock_);
    SORVIK_TRY(found, key());
    k = *found;
  }
  // GCM adds no padding, so the ciphertext is as long as the text; an empty text gives just header
  // and tag.
  Sealed out(kHeader + plain.size() + kTagSize);
  std::memcpy(out.data(), kMagic.data(), kMagic.size());
  unsigned char* nonce = out.data() + kMagic.size();
  // Each call needs a new nonce: two values sealed under the same key and nonce would break the
  // secrecy GCM gives.
  if (RAND_bytes(nonce, kNonceSize) != 1) return sorvik::unexpected(std::string("no random bytes"));
  Cipher c(EVP_CIPHER_CTX_new());
  auto key_bytes = reinterpret_cast<const unsigned char*>(k->data());
  int n = 0;
  // The order matters: choose the cipher, set the nonce length, and only then give key and nonce.
  // The update without an output buffer feeds the magic as authenticated data, so the tag covers
  // it too.
  if (!c || EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(c.get(), nullptr, nullptr, key_bytes, nonce) != 1 ||
      EVP_EncryptUpdate(c.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(kMagic.data()),
                        static_cast<int>(kMagic.size())) != 1)
    return sorvik::unexpected(std::string("cipher failed"));
  std::size_t at = kHeader;
  for (std::size_t done = 0; done < plain.size();) {
    std::size_t piece = std::min(kPiece, plain.size() - done);
    if (EVP_EncryptUpdate(c.get(), out.data() + at, &n, plain.data() + done, static_cast<int>(piece)) != 1)
      return sorvik::unexpected(std::string("cipher failed"));
    at += static_cast<std::size_t>(n);
    done += piece;
  }
  if (EVP_EncryptFinal_ex(c.get(), out.data() + at, &n) != 1) return sorvik::unexpected(std::string("cipher failed"));
  // For GCM the final step yields no bytes, so the tag lands directly behind the ciphertext.
  at += static_cast<std::size_t>(n);
  if (EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + at) != 1)
    return sorvik::unexpected(std::string("cipher failed"));
  return out;
}

Result<WipingBuffer> DataProtector::unprotect(std::span<const std::uint8_t> sealed) {
  // Comes before the key is fetched, so a foreign value doesn't cause a key to be made. The length
  // has to be checked first: on a shorter value the unsigned subtraction for the body would wrap
  // round.
  if (sealed.size() < kHeader + kTagSize || std::memcmp(sealed.data(), kMagic.data(), kMagic.size()) != 0)
    return sorvik::unexpected(std::string("not a sealed value"));
  const WipingBuffer* k = nullptr;
  {
    std::lock_guard guard(lock_);
    SORVIK_TRY(found, key());
    k = *found;
  }
  const unsigned char* nonce = sealed.data() + kMagic.size();
  std::span<const std::uint8_t> body = sealed.subspan(kHeader, sealed.size() - kHeader - kTagSize);
  unsigned char tag[kTagSize];
  std::memcpy(tag, sealed.data() + sealed.size() - kTagSize, kTagSize);
  Cipher c(EVP_CIPHER_CTX_new());
  auto key_bytes = reinterpret_cast<const unsigned char*>(k->data());
  int n = 0;
  if (!c || EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_DecryptInit_ex(c.get(), nullptr, nullptr, key_bytes, nonce) != 1 ||
      EVP_DecryptUpdate(c.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(kMagic.data()),
                        static_cast<int>(kMagic.size())) != 1)
    return sorvik::unexpected(std::string("cipher failed"));
  WipingBuffer out;
  out.reserve(body.size() + 16);
  // Text passes through a fixed 64 KiB buffer: a body of 70000 bytes takes two rounds, 65536 and
  // then 4464.
  unsigned char chunk[1 << 16];
  for (std::size_t done = 0; done < body.size();) {
    std::size_t piece = std::min(sizeof chunk, body.size() - done);
    if (EVP_DecryptUpdate(c.get(), chunk, &n, body.data() + done, static_cast<int>(piece)) != 1) {
      wipe_bytes(chunk, sizeof chunk);
      return sorvik::unexpected(std::string("cipher failed"));
    }
    out.append(std::string_view(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(n)));
    done += piece;
  }
  wipe_bytes(chunk, sizeof chunk);
  // The tag is compared only in the final step. Until it matches, the decrypted bytes are
  // unproven, so on a mismatch they are wiped and not returned.
  if (EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) != 1 ||
      EVP_DecryptFinal_ex(c.get(), chunk, &n) != 1) {
    out.wipe();
    return sorvik::unexpected(std::string("sealed under another key or changed"));
  }
  return out;
}

}  // namespace sorvik::platform
