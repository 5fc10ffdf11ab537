/*
 * Turns text into a Url, or into nullopt when the text can't be read as an absolute URL. parse_url
 * trims and cleans the input, checks that it is UTF-8 and passes it to run, a state machine that
 * walks the bytes with short steps back and fills a Parts. Hosts go through parse_host, which
 * yields an IPv6, IPv4, domain or opaque form, while user names, paths, queries and fragments are
 * percent-encoded as they are stored. parse_url then joins the pieces into href. The one thing
 * kept between calls is the ICU handle in domain_to_ascii.
 */
#include "platform/core/url.hpp"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace sorvik::platform {
namespace {

// ---- character classes -------------------------------------------------------------------

bool is_alpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// These tests compare ASCII ranges, so the locale has no say and bytes from 0x80 up match none of
// them.
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_hex(unsigned char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Call it only for bytes that passed is_hex. 'B' is lowered to 'b', and 'b' - 'a' + 10 gives 11.
int hex_value(unsigned char c) {
  if (is_digit(c)) return c - '0';
  return lower(static_cast<char>(c)) - 'a' + 10;
}

// The percent-encode sets, each a superset of the one before it.
enum class Set { c0, fragment, query, special_query, path, userinfo };

// Tells whether a byte has to be written as %XX in a given part of the URL. Controls, 0x7f and the
// bytes of non-ASCII characters are in every set. '%' is in none, so an escape already in the
// input, such as %20, stays as it is instead of turning into %2520.
bool in_set(unsigned char c, Set set) {
  if (c < 0x20 || c > 0x7e) return true;
  switch (set) {
    case Set::c0: return false;
    case Set::fragment: return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case Set::query: return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case Set::special_query: return in_set(c, Set::query) || c == '\'';
    case Set::path: return in_set(c, Set::query) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
    case Set::userinfo:
      return in_set(c, Set::path) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || c == '[' ||
             c == '\\' || c == ']' || c == '|';
  }
  return false;
}

// Input is UTF-8, so encoding a code point is encoding each of its bytes.
void encode(std::string& out, unsigned char c, Set set) {
  static constexpr char digits[] = "0123456789ABCDEF";
  if (!in_set(c, set)) {
    out += static_cast<char>(c);
    return;
  }
  // The high four bits give the first digit and the low four the second, so 'é', the bytes C3 A9,
  // becomes %C3%A9.
  out += '%';
  out += digits[c >> 4];
  out += digits[c & 15];
}

// '%' is not listed: a host under a non-special scheme keeps its escapes undecoded.
bool forbidden_host(unsigned char c) {
  switch (c) {
    case 0x00:
    case 0x09:
    case 0x0a:
    case 0x0d:
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|': return true;
    default: return false;
  }
}

// The stricter test for a domain after decoding. A '%' still present there comes from a broken or
// doubled escape, such as "%2541", which decodes once to "%41" and is refused.
bool forbidden_domain(unsigned char c) { return forbidden_host(c) || c <= 0x1f || c == '%' || c == 0x7f; }

// Decodes in one pass and doesn't look again at what it produced. A '%' without two hex digits
// after it is copied, so "%4" stays "%4". The result may hold any byte, which is why parse_host
// checks it for UTF-8.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    auto c = static_cast<unsigned char>(in[i]);
    if (c == '%' && i + 2 < in.size() && is_hex(in[i + 1]) && is_hex(in[i + 2])) {
      out += static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2]));
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // n is the number of continuation bytes the lead byte asks for; 4 marks a byte that can't
    // start a character.
    std::size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
    if (n == 4 || i + n >= s.size()) return false;
    // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for n = 1, 2 or 3.
    std::uint32_t cp = n == 0 ? c : c & (0x3fu >> n);
    for (std::size_t k = 1; k <= n; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3fu);
    }
    static constexpr std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values past U+10FFFF. C0 AF decodes to 0x2f, below
    // the 0x80 that two bytes must reach.
    if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += n + 1;
  }
  return true;
}

// ---- hosts ------------------------------------------------------------------------------

// A number part of an IPv4 address: decimal, 0x hexadecimal or 0 octal. Values past 2^32 are
// kept at 2^32 + 1, which is refused anyway.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    // A bare "0x" is now empty, so the loop below doesn't run and the value is 0.
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    // "010" is therefore 8, and "08" is no number at all.
    radix = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  constexpr std::uint64_t cap = (std::uint64_t{1} << 32) + 1;
  for (char ch : part) {
    auto c = static_cast<unsigned char>(ch);
    int d;
    if (radix == 16 && is_hex(c)) d = hex_value(c);
    else if (radix == 10 && is_digit(c)) d = c - '0';
    else if (radix == 8 && c >= '0' && c <= '7') d = c - '0';
    else return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    // Capping at each digit keeps the next multiplication far inside 64 bits, however long the
    // part is.
    if (value > cap) value = cap;
  }
  return value;
}

// Returns at least one part, so callers may use back() at once: "" gives one empty part and "a."
// gives "a" and "". The parts are views into s and must not outlive it.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    auto dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
}

// Decides whether a domain has to be read as IPv4. One trailing dot is ignored. Once this says yes
// there is no way back to a name: "a.1" is refused because "a" is not a number.
bool ends_in_number(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty()) {
    bool digits = true;
    for (char c : last) digits = digits && is_digit(c);
    if (digits) return true;
  }
  return ipv4_number(last).has_value();  // "0x" and hex digits
}

// Accepts one to four numbers; the last one fills all the bytes the others leave free. In
// "192.168.257" the last covers two bytes, and 257 is 1 * 256 + 1, so the address is 192.168.1.1.
std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  auto parts = split_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  // The last number must fit its 5 - count bytes: below 2^32 when alone, below 256 as the fourth.
  // This also stops the capped values from ipv4_number.
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    // Three digits are the most a byte needs; to_chars adds no terminating zero, so the end
    // pointer marks the length.
    char buf[4];
    auto end = std::to_chars(buf, buf + 4, (address >> shift) & 255).ptr;
    out.append(buf, end);
    if (shift) out += '.';
  }
  return out;
}

// Reads the text between the brackets. Pieces are stored from the left as they come, and compress
// remembers the index just after "::" so that the pieces behind it can be moved to the right end
// afterwards.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  int piece = 0;
  int compress = -1;
  std::size_t p = 0;
  // Gives -1 past the end, so the code below may look ahead without checking the length.
  auto at = [&](std::size_t i) -> int { return i < in.size() ? static_cast<unsigned char>(in[i]) : -1; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      // A second "::" would leave the number of zeros in each gap undecided.
      if (compress != -1) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    int value = 0, length = 0;
    // Stops after four digits. A fifth is then neither ':' nor the end, and the address is refused
    // below.
    while (length < 4 && at(p) != -1 && is_hex(static_cast<unsigned char>(at(p)))) {
      value = value * 16 + hex_value(static_cast<unsigned char>(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read belong to a dotted IPv4 tail, so they are read again as decimal.
      p -= length;
      // The tail fills two pieces, so piece 6 is the last place it can start.
      if (piece > 6) return std::nullopt;
      int seen = 0;
      while (at(p) != -1) {
        int v4 = -1;
        if (seen > 0) {
          if (at(p) == '.' && seen < 4) ++p;
          else return std::nullopt;
        }
        if (at(p) == -1 || !is_digit(static_cast<unsigned char>(at(p)))) return std::nullopt;
        while (at(p) != -1 && is_digit(static_cast<unsigned char>(at(p)))) {
          int n = at(p) - '0';
          if (v4 == -1) v4 = n;
          else if (v4 == 0) return std::nullopt;
          else v4 = v4 * 10 + n;
          // Checked at every digit, so v4 can't overflow on a long run of digits.
          if (v4 > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + v4);
        ++seen;
        if (seen == 2 || seen == 4) ++piece;
      }
      if (seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      // A single ':' at the end is refused; "::" at the end is taken by the branch at the top of
      // the loop.
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress != -1) {
    // For "::1", compress is 1 and piece is 2, so one swap moves the 1 from index 1 to index 7 and
    // leaves zeros before it.
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& a) {
  // The first longest run of two or more zero pieces is written as "::".
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && a[j] == 0) ++j;
    // best_len starts at 1, so a lone zero piece is written as "0", and the strict comparison
    // keeps the first of two equal runs.
    if (j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    // Moves past the whole run, or past one non-zero piece, where i would otherwise stand still.
    i = j == i ? i + 1 : j;
  }
  std::string out = "[";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && a[i] == 0) continue;
    ignore0 = false;
    if (i == best) {
      // After an earlier piece its own ':' is already written, so one more completes the "::". For
      // 1,0,0,0,0,0,0,1 the text grows as "1:", "1::", "1::1".
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    char buf[5];
    auto end = std::to_chars(buf, buf + 5, a[i], 16).ptr;
    out.append(buf, end);
    if (i != 7) out += ':';
  }
  out += ']';
  return out;
}

// UTS 46 as the URL rules ask: nontransitional, bidi and joiner checks on; the hyphen and DNS
// length checks off, so their errors are let through.
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  // Opened at the first call, kept for the life of the process and shared by later calls. If
  // opening fails, each special host that isn't in brackets is refused.
  static UIDNA* idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    return uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
        &status);
  }();
  if (!idna) return std::nullopt;
  constexpr std::uint32_t ignored = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4 |
                                    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;
  std::string out(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                       static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // On overflow ICU returns the length it needs, so the second attempt has room for it.
      out.assign(static_cast<std::size_t>(n) + 1, '\0');
      continue;
    }
    // A successful status is not enough: ICU reports faults of the name itself in info.errors.
    if (U_FAILURE(status) || (info.errors & ~ignored) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(n));
    if (out.empty()) return std::nullopt;
    // Checked after the mapping, since mapping can turn other characters into forbidden ASCII
    // ones; a full-width '／' becomes '/'.
    for (char c : out)
      if (forbidden_domain(static_cast<unsigned char>(c))) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

std::optional<std::string> parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    auto v6 = parse_ipv6(input.substr(1, input.size() - 2));
    if (!v6) return std::nullopt;
    return serialize_ipv6(*v6);
  }
  if (!special) {
    std::string out;
    for (char c : input) {
      if (forbidden_host(static_cast<unsigned char>(c))) return std::nullopt;
      encode(out, static_cast<unsigned char>(c), Set::c0);
    }
    return out;
  }
  std::string domain = percent_decode(input);
  // Decoding can yield bytes that weren't in the checked input: "%FF" is plain ASCII before it and
  // invalid UTF-8 after.
  if (!valid_utf8(domain)) return std::nullopt;
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  if (ends_in_number(*ascii)) {
    auto v4 = parse_ipv4(*ascii);
    if (!v4) return std::nullopt;
    return serialize_ipv4(*v4);
  }
  return ascii;
}

// ---- the parser -------------------------------------------------------------------------

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// "file" is special but has no default port. For special schemes '\' counts as '/', the host is
// treated as a domain, and "'" is encoded in the query.
bool is_special(std::string_view scheme) { return scheme == "file" || default_port(scheme).has_value(); }

// The normalized form takes only "C:"; the other one also takes "C|", which the path state
// rewrites.
bool windows_drive_letter(std::string_view s, bool normalized) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || (!normalized && s[1] == '|'));
}

bool single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }

// Two dots, each plain or escaped, can only be 2, 4 or 6 bytes long; with 4, the escaped one may
// come first or second.
bool double_dot(std::string_view s) {
  if (s.size() == 2) return s == "..";
  auto dot = [](std::string_view t) { return t == "." || t == "%2e" || t == "%2E"; };
  if (s.size() == 4) return (dot(s.substr(0, 1)) && dot(s.substr(1))) || (dot(s.substr(0, 3)) && dot(s.substr(3)));
  if (s.size() == 6) return dot(s.substr(0, 3)) && dot(s.substr(3));
  return false;
}

enum class State {
  scheme_start,
  scheme,
  special_authority_slashes,
  special_authority_ignore_slashes,
  path_or_authority,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

struct Parts {
  std::string scheme, username, password;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  std::vector<std::string> path;
  std::optional<std::string> opaque;  // the path of a URL without hierarchy ("mailto:x")
  std::optional<std::string> query, fragment;
};

void shorten(Parts& u) {
  if (u.scheme == "file" && u.path.size() == 1 && windows_drive_letter(u.path[0], true)) return;
  if (!u.path.empty()) u.path.pop_back();
}

// Takes input already cleaned and checked by parse_url. Each step back comes with a move to a
// later state, so the walk ends. The extra turn with c at -1 lets every state finish what it has
// gathered.
std::optional<Parts> run(std::string_view input) {
  Parts u;
  State state = State::scheme_start;
  std::string buffer;
  bool at_sign = false, brackets = false, password_token = false;
  bool special = false;
  const std::size_t n = input.size();
  // One past the end stands for the end of input; a step back is taken as "pointer - 1".
  for (std::size_t p = 0; p <= n; ++p) {
    const int c = p < n ? static_cast<unsigned char>(input[p]) : -1;
    auto remaining = [&]() { return p < n ? input.substr(p + 1) : std::string_view(); };
    switch (state) {
      case State::scheme_start:
        if (c != -1 && is_alpha(static_cast<unsigned char>(c))) {
          buffer += lower(static_cast<char>(c));
          state = State::scheme;
        } else {
          return std::nullopt;  // no scheme, and there is no base to resolve against
        }
        break;
      case State::scheme:
        if (c != -1 && (is_alpha(static_cast<unsigned char>(c)) || is_digit(static_cast<unsigned char>(c)) ||
                        c == '+' || c == '-' || c == '.')) {
          buffer += lower(static_cast<char>(c));
        } else if (c == ':') {
          u.scheme = std::move(buffer);
          buffer.clear();
          special = is_special(u.scheme);
          if (u.scheme == "file") {
            state = State::file;
          } else if (special) {
            state = State::special_authority_slashes;
          } else if (remaining().starts_with("/")) {
            state = State::path_or_authority;
            // Skips the slash just seen, so path_or_authority looks at the byte after it: a second
            // slash opens an authority, anything else starts the path.
            ++p;
          } else {
            u.opaque = "";
            state = State::opaque_path;
          }
        } else {
          return std::nullopt;
        }
        break;
      case State::special_authority_slashes:
        if (c == '/' && remaining().starts_with("/")) {
          state = State::special_authority_ignore_slashes;
          ++p;
        } else {
          state = State::special_authority_ignore_slashes;
          --p;
        }
        break;
      case State::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          state = State::authority;
          --p;
        }
        break;
      case State::path_or_authority:
        if (c == '/') {
          state = State::authority;
        } else {
          state = State::path;
          --p;
        }
        break;
      case State::authority:
        if (c == '@') {
          // An earlier '@' turned out to be part of the user data. In "a@b@c" the second one makes
          // the buffer "%40b", the user name "a%40b", and leaves "c" as the host.
          if (at_sign) buffer.insert(0, "%40");
          at_sign = true;
          for (char b : buffer) {
            if (b == ':' && !password_token) {
              password_token = true;
              continue;
            }
            encode(password_token ? u.password : u.username, static_cast<unsigned char>(b), Set::userinfo);
          }
          buffer.clear();
        } else if (c == -1 || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (at_sign && buffer.empty()) return std::nullopt;
          // The buffer holds the raw bytes since the last '@'. Stepping back by its length and one
          // more, which the loop adds again, puts the host state on the first of them.
          p -= buffer.size() + 1;
          buffer.clear();
          state = State::host;
        } else {
          buffer += static_cast<char>(c);
        }
        break;
      case State::host:
        // Inside brackets a ':' belongs to the IPv6 address and doesn't start a port.
        if (c == ':' && !brackets) {
          if (buffer.empty()) return std::nullopt;
          u.host = parse_host(buffer, special);
          if (!u.host) return std::nullopt;
          buffer.clear();
          state = State::port;
        } else if (c == -1 || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          --p;
          if (special && buffer.empty()) return std::nullopt;
          u.host = parse_host(buffer, special);
          if (!u.host) return std::nullopt;
          buffer.clear();
          state = State::path_start;
        } else {
          if (c == '[') brackets = true;
          if (c == ']') brackets = false;
          buffer += static_cast<char>(c);
        }
        break;
      case State::port:
        if (c != -1 && is_digit(static_cast<unsigned char>(c))) {
          buffer += static_cast<char>(c);
          if (buffer.size() > 5) {
            // Drops leading zeros but keeps at least one digit: "000080" becomes "80" and "000000"
            // becomes "0".
            buffer.erase(0, std::min(buffer.find_first_not_of('0'), buffer.size() - 1));
            if (buffer.size() > 5) return std::nullopt;  // past 65535 whatever follows
          }
        } else if (c == -1 || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (!buffer.empty()) {
            unsigned value = 0;
            std::from_chars(buffer.data(), buffer.data() + buffer.size(), value);
            if (value > 65535) return std::nullopt;
            auto def = default_port(u.scheme);
            if (def && *def == value) u.port.reset();
            else u.port = static_cast<std::uint16_t>(value);
            buffer.clear();
          }
          state = State::path_start;
          --p;
        } else {
          return std::nullopt;
        }
        break;
      case State::file:
        u.host = "";
        if (c == '/' || c == '\\') {
          state = State::file_slash;
        } else {
          state = State::path;
          --p;
        }
        break;
      case State::file_slash:
        if (c == '/' || c == '\\') {
          state = State::file_host;
        } else {
          state = State::path;
          --p;
        }
        break;
      case State::file_host:
        if (c == -1 || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p;
          if (windows_drive_letter(buffer, false)) {
            state = State::path;  // the buffer goes on as the path's first segment
          } else if (buffer.empty()) {
            u.host = "";
            state = State::path_start;
          } else {
            u.host = parse_host(buffer, special);
            if (!u.host) return std::nullopt;
            if (*u.host == "localhost") u.host = "";
            buffer.clear();
            state = State::path_start;
          }
        } else {
          buffer += static_cast<char>(c);
        }
        break;
      case State::path_start:
        if (special) {
          state = State::path;
          if (c != '/' && c != '\\') --p;
        } else if (c == '?') {
          u.query = "";
          state = State::query;
        } else if (c == '#') {
          u.fragment = "";
          state = State::fragment;
        } else if (c != -1) {
          state = State::path;
          if (c != '/') --p;
        }
        break;
      case State::path:
        if (c == -1 || c == '/' || (special && c == '\\') || c == '?' || c == '#') {
          bool slash = c == '/' || (special && c == '\\');
          if (double_dot(buffer)) {
            // When ".." ends the path, an empty segment keeps the closing slash: "/a/b/.." leaves
            // "a" and "", written "/a/".
            shorten(u);
            if (!slash) u.path.emplace_back();
          } else if (single_dot(buffer) && !slash) {
            // A closing "." does the same: "/a/." is "/a/". Before a slash it adds nothing.
            u.path.emplace_back();
          } else if (!single_dot(buffer)) {
            if (u.scheme == "file" && u.path.empty() && windows_drive_letter(buffer, false)) buffer[1] = ':';
            u.path.push_back(buffer);
          }
          buffer.clear();
          if (c == '?') {
            u.query = "";
            state = State::query;
          } else if (c == '#') {
            u.fragment = "";
            state = State::fragment;
          }
        } else {
          encode(buffer, static_cast<unsigned char>(c), Set::path);
        }
        break;
      case State::opaque_path:
        if (c == '?') {
          u.query = "";
          state = State::query;
        } else if (c == '#') {
          u.fragment = "";
          state = State::fragment;
        } else if (c == ' ') {
          // A space right before '?' or '#' is escaped and the others stay: with two spaces before
          // '?', the first is kept and the second becomes "%20".
          auto rest = remaining();
          *u.opaque += rest.starts_with("?") || rest.starts_with("#") ? "%20" : " ";
        } else if (c != -1) {
          encode(*u.opaque, static_cast<unsigned char>(c), Set::c0);
        }
        break;
      case State::query:
        // The query is encoded only here, so the turn at the end of input is needed to store one
        // without a fragment.
        if (c == '#' || c == -1) {
          for (char b : buffer)
            encode(*u.query, static_cast<unsigned char>(b), special ? Set::special_query : Set::query);
          buffer.clear();
          if (c == '#') {
            u.fragment = "";
            state = State::fragment;
          }
        } else {
          buffer += static_cast<char>(c);
        }
        break;
      case State::fragment:
        if (c != -1) encode(*u.fragment, static_cast<unsigned char>(c), Set::fragment);
        break;
    }
  }
  if (state == State::scheme || state == State::scheme_start) return std::nullopt;
  return u;
}

bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

std::optional<Url> parse_url(std::string_view input) {
  while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
  std::string cleaned;
  cleaned.reserve(input.size());
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  if (!valid_utf8(cleaned)) return std::nullopt;

  auto parts = run(cleaned);
  if (!parts) return std::nullopt;

  Url url;
  url.scheme = parts->scheme;
  url.username = parts->username;
  url.password = parts->password;
  url.has_host = parts->host.has_value();
  url.host = parts->host.value_or("");
  url.port = parts->port;
  if (parts->opaque) {
    url.path = *parts->opaque;
  } else {
    // Each segment brings its own slash: "a" and "" give "/a/", and no segments give an empty
    // path.
    for (const auto& segment : parts->path) url.path += "/" + segment;
  }
  url.query = parts->query;
  url.fragment = parts->fragment;

  std::string& href = url.href;
  href = url.scheme + ":";
  if (parts->host) {
    href += "//";
    // A password without a user name still needs the '@' and is written as ":pw@".
    if (!url.username.empty() || !url.password.empty()) {
      href += url.username;
      if (!url.password.empty()) href += ":" + url.password;
      href += "@";
    }
    href += url.host;
    if (url.port) {
      char buf[6];
      auto end = std::to_chars(buf, buf + 6, *url.port).ptr;
      href += ":";
      href.append(buf, end);
    }
  } else if (!parts->opaque && parts->path.size() > 1 && parts->path[0].empty()) {
    href += "/.";  // keeps "//" at the path's start from reading as a host
  }
  href += url.path;
  if (url.query) href += "?" + *url.query;
  if (url.fragment) href += "#" + *url.fragment;
  return url;
}

}  // namespace sorvik::platform
