#include "platform/core/http.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace sorvik::platform {
namespace {

struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct Transfer {
  CURL* curl = nullptr;
  std::size_t max_body = 0;
  std::string body;
  bool refused_status = false;  // the status was not 200: nothing of the body is kept
  bool too_large = false;
};

std::size_t take_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  if (t->body.empty()) {
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
      t->refused_status = true;
      return CURL_WRITEFUNC_ERROR;
    }
  }
  if (n > t->max_body - t->body.size()) {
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

Result<HttpReply, HttpFailure> https_get(std::string_view host, std::string_view target, const HttpLimits& limits) {
  static std::once_flag global;
  std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  using Kind = HttpFailure::Kind;
  if (host.empty() || target.empty() || target.front() != '/')
    return sorvik::unexpected(failure(Kind::no_connection, "no host or path"));
  std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  if (!easy) return sorvik::unexpected(failure(Kind::no_connection, "no transfer"));
  CURL* c = easy.get();
  std::string url = "https://";
  url.append(host).append(target);

  Transfer t;
  t.curl = c;
  t.max_body = limits.max_body;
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
      curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count())) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.low_speed_time.count())) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count())) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body)) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &take_body) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_WRITEDATA, &t) == CURLE_OK;
#ifdef SORVIK_AUTOMATION
  set = set && apply_test_overrides(c, connect_to);
#endif
  if (!set) return sorvik::unexpected(failure(Kind::no_connection, "transfer options refused"));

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
