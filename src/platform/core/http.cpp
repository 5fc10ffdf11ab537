#include "platform/core/http.hpp"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace sorvik::platform {
namespace {

struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

using Clock = std::chrono::steady_clock;

struct Transfer {
  CURL* curl = nullptr;
  HttpLimits limits;
  Clock::time_point start;
  std::vector<curl_socket_t> sockets;          // those libcurl is connecting or using
  std::optional<Clock::time_point> connected;  // first seen with a peer
  std::optional<Clock::time_point> received;
  std::string body;
  bool refused_status = false;  // the status was not 200: nothing of the body is kept
  bool too_large = false;
};

// libcurl's own time of a step, from its start; none while the step is not done.
std::optional<std::chrono::milliseconds> step_time(CURL* c, CURLINFO what) {
  curl_off_t us = 0;
  if (curl_easy_getinfo(c, what, &us) != CURLE_OK || us <= 0) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::microseconds(us));
}

// The sockets are made here so that the check below can see when one of them is connected:
// libcurl tells its connect time only once the TLS handshake is done too.
curl_socket_t open_socket(void* user, curlsocktype, curl_sockaddr* address) {
  curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (fd != CURL_SOCKET_BAD) static_cast<Transfer*>(user)->sockets.push_back(fd);
  return fd;
}

int close_socket(void* user, curl_socket_t fd) {
  auto& sockets = static_cast<Transfer*>(user)->sockets;
  sockets.erase(std::remove(sockets.begin(), sockets.end(), fd), sockets.end());
  return ::close(fd);
}

// Called by libcurl while the transfer runs (at least about once a second): a nonzero answer
// ends it.
int check_steps(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const Clock::time_point now = Clock::now();
  if (!t->connected) {
    for (curl_socket_t fd : t->sockets) {
      sockaddr_storage peer{};
      socklen_t size = sizeof peer;
      if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0) {
        t->connected = now;
        break;
      }
    }
  }
  FetchProgress at;
  at.now = duration_cast<milliseconds>(now - t->start);
  at.resolved = step_time(t->curl, CURLINFO_NAMELOOKUP_TIME_T);
  at.connected = step_time(t->curl, CURLINFO_CONNECT_TIME_T);
  if (!at.connected && t->connected) at.connected = duration_cast<milliseconds>(*t->connected - t->start);
  // Just before the request goes out, once the TLS handshake is done.
  at.sent = step_time(t->curl, CURLINFO_PRETRANSFER_TIME_T);
  if (t->received) at.received = duration_cast<milliseconds>(*t->received - t->start);
  return step_limit_passed(t->limits, at) ? 1 : 0;
}

std::size_t take_header(char*, std::size_t size, std::size_t count, void* user) {
  static_cast<Transfer*>(user)->received = Clock::now();
  return size * count;
}

std::size_t take_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->received = Clock::now();
  std::size_t n = size * count;
  if (t->body.empty()) {
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
      t->refused_status = true;
      return CURL_WRITEFUNC_ERROR;
    }
  }
  if (n > t->limits.max_body - t->body.size()) {
    t->too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  t->body.append(data, n);
  return n;
}

HttpFailure failure(HttpFailure::Kind kind, std::string reason) { return HttpFailure{kind, std::move(reason)}; }

#ifdef SORVIK_AUTOMATION
// Test builds: connect elsewhere and trust a test authority, as the environment says.
bool apply_test_overrides(CURL* c, std::unique_ptr<curl_slist, ListFree>& connect_to) {
  if (const char* list = std::getenv("SORVIK_TEST_CONNECT_TO"); list != nullptr && *list != '\0') {
    std::string_view rest = list;
    while (!rest.empty()) {
      std::size_t comma = rest.find(',');
      std::string one(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      curl_slist* next = curl_slist_append(connect_to.get(), one.c_str());
      if (next == nullptr) return false;
      connect_to.release();
      connect_to.reset(next);
    }
    if (curl_easy_setopt(c, CURLOPT_CONNECT_TO, connect_to.get()) != CURLE_OK) return false;
    if (curl_easy_setopt(c, CURLOPT_PROXY, "") != CURLE_OK) return false;
  }
  if (const char* ca = std::getenv("SORVIK_TEST_CA_FILE"); ca != nullptr && *ca != '\0') {
    if (curl_easy_setopt(c, CURLOPT_CAINFO, ca) != CURLE_OK) return false;
    if (curl_easy_setopt(c, CURLOPT_CAPATH, nullptr) != CURLE_OK) return false;
  }
  return true;
}
#endif

}  // namespace

bool step_limit_passed(const HttpLimits& limits, const FetchProgress& at) {
  // A later step reached means the earlier ones are done, even where a time reads as zero.
  auto sent = at.sent;
  auto connected = at.connected ? at.connected : sent;
  auto resolved = at.resolved ? at.resolved : connected;
  if (!resolved) return at.now > limits.resolve;
  if (!connected) return at.now - *resolved > limits.connect;
  if (!sent) return at.now - *connected > limits.send;
  auto since = at.received && *at.received > *sent ? *at.received : *sent;
  return at.now - since > limits.receive;
}

Result<HttpReply, HttpFailure> https_get(std::string_view host, std::string_view target, const HttpLimits& limits) {
  static std::once_flag global;
  std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  using Kind = HttpFailure::Kind;
  if (host.empty() || target.empty() || target.front() != '/')
    return sorvik::unexpected(failure(Kind::no_connection, "no host or path"));
  // Outlives the handle: libcurl closes its sockets through it while the handle is cleaned up.
  Transfer t;
  std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  if (!easy) return sorvik::unexpected(failure(Kind::no_connection, "no transfer"));
  CURL* c = easy.get();
  std::string url = "https://";
  url.append(host).append(target);

  t.curl = c;
  t.limits = limits;
  std::unique_ptr<curl_slist, ListFree> connect_to;
  // No error buffer is set: curl writes the address into it.
  bool set =
      curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_MAXREDIRS, 0L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK && curl_easy_setopt(c, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_USERAGENT, "Sorvik/1.0") == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED)) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_NONE)) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_UNRESTRICTED_AUTH, 0L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK && curl_easy_setopt(c, CURLOPT_VERBOSE, 0L) == CURLE_OK &&
      // libcurl has one limit for its whole connect phase (the name, the connection and the TLS
      // handshake) and none for a single step: the phase gets the sum of the three steps' limits,
      // and each step is held to its own by `check_steps`. The answer has no limit per read
      // either: the same check measures the time since its last piece.
      curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                       static_cast<long>((limits.resolve + limits.connect + limits.send).count())) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &check_steps) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count())) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &open_socket) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &t) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &close_socket) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &t) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &take_header) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_HEADERDATA, &t) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body)) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &take_body) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_WRITEDATA, &t) == CURLE_OK;
#ifdef SORVIK_AUTOMATION
  set = set && apply_test_overrides(c, connect_to);
#endif
  if (!set) return sorvik::unexpected(failure(Kind::no_connection, "transfer options refused"));

  t.start = Clock::now();
  CURLcode done = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status == 200 && (t.too_large || done == CURLE_FILESIZE_EXCEEDED))
    return sorvik::unexpected(failure(Kind::too_large, "body too large"));
  if (status != 0 && status != 200) {
    std::string().swap(t.body);
    return HttpReply{status, {}};
  }
  if (done != CURLE_OK || status != 200) {
    std::string reason = curl_easy_strerror(done);
    return sorvik::unexpected(failure(Kind::no_connection, std::move(reason)));
  }
  return HttpReply{status, std::move(t.body)};
}

}  // namespace sorvik::platform
