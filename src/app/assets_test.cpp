/*
 * Checks path resolution, MIME detection, decompression, hash lookup and percent-decoding against
 * tables built in memory. Fixture collects files, compresses them with Brotli and places their
 * indexes in slots with the same asset_hash the lookup uses. The Assets tests share one set of
 * files, while the AssetTable tests build their own table or call the helpers directly. Files have
 * to be added before table() is called, since that call packs and indexes what is there.
 */
#include "app/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace sorvik::app {
namespace {

// A small asset table built the way the generator builds the embedded one.
class Fixture {
 public:
  void add(std::string key, std::string bytes) { files_.push_back({std::move(key), std::move(bytes), {}}); }
  // Meant to be called once per fixture: a second call would append every entry again. The
  // returned table only views the vectors and strings of this object, so it must not outlive it.
  const AssetTable& table() {
    for (auto& f : files_) {
      std::size_t size = BrotliEncoderMaxCompressedSize(f.bytes.size()) + 16;
      f.packed.resize(size);
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, f.bytes.size(),
                            reinterpret_cast<const std::uint8_t*>(f.bytes.data()), &size, f.packed.data());
      f.packed.resize(size);
      // The entry views the key and the packed bytes, so the resize to the final length has to
      // come first.
      entries_.push_back({f.key, f.packed, f.bytes.size()});
    }
    // At most half of the slots get filled, which leaves an empty one to stop a failed lookup. For
    // 40 entries n doubles from 8 to 128, since 64 is below 80.
    std::size_t n = 8;
    while (n < entries_.size() * 2) n *= 2;
    slots_.assign(n, -1);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      // Starts and steps exactly as AssetTable::find does; a different probe order here would hide
      // keys from it.
      std::size_t at = asset_hash(entries_[i].key) & (n - 1);
      while (slots_[at] >= 0) at = (at + 1) & (n - 1);
      slots_[at] = static_cast<std::int32_t>(i);
    }
    table_ = AssetTable{entries_, slots_, {}};
    return table_;
  }

 private:
  struct File {
    std::string key, bytes;
    std::vector<std::uint8_t> packed;
  };
  // A deque keeps its elements in place when it grows at the end, so views into a file stay valid;
  // short strings in a vector would move with it.
  std::deque<File> files_;
  std::vector<AssetEntry> entries_;
  std::vector<std::int32_t> slots_;
  AssetTable table_;
};

constexpr std::string_view kCsp = "default-src 'self'";
// Only the signature matters to the type check, so the rest need not be a real picture.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";

class Assets : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_.add("/index.html", "<!doctype html><div id=\"mk\"></div>");
    fixture_.add("/help.html", "<p>help</p>");
    fixture_.add("/guide/index.html", "<p>guide</p>");
    fixture_.add("/assets/main-1a2b3c4d.js", "export default 1;");
    fixture_.add("/assets/index-aaaa1111.css", ".mk{}");
    fixture_.add("/sorvik.svg", "<svg/>");
    fixture_.add("/picture", kPng);
    fixture_.add("/Привет.txt", "hi");
    // Points into fixture_, which lives as long as the test object.
    table_ = &fixture_.table();
  }
  Fixture fixture_;
  const AssetTable* table_ = nullptr;
};

TEST_F(Assets, RequestPathsResolveToTableEntries) {
  struct Case {
    const char* path;
    const char* key;
    const char* mime;
    bool csp;
  };
  // Each row gives the asked path, the entry that must answer, its type and whether a policy
  // header is expected. "/%FF" decodes to a replacement character and "/%zz" stays as written;
  // neither is a key, so both end at the entry page.
  const Case cases[] = {
      {"/", "/index.html", "text/html", true},
      {"", "/index.html", "text/html", true},
      {"/index.html", "/index.html", "text/html", true},
      {"/board", "/index.html", "text/html", true},  // a client-side route
      {"/board/", "/index.html", "text/html", true},
      {"/help", "/help.html", "text/html", true},
      {"/help/", "/help.html", "text/html", true},
      {"/guide", "/guide/index.html", "text/html", true},
      {"/assets/main-1a2b3c4d.js", "/assets/main-1a2b3c4d.js", "text/javascript", false},
      {"/assets/%6Dain-1a2b3c4d.js", "/assets/main-1a2b3c4d.js", "text/javascript", false},
      {"/assets/index-aaaa1111.css", "/assets/index-aaaa1111.css", "text/css", false},
      {"/sorvik.svg", "/sorvik.svg", "image/svg+xml", false},
      {"/picture", "/picture", "image/png", false},  // no extension: judged by its bytes
      {"/%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82.txt", "/Привет.txt", "text/plain", false},
      // The type is the asked name's: a missing script answered by the entry page is a script, a
      // missing style sheet a style sheet, and a route without an extension HTML by its bytes.
      {"/assets/gone-00000000.js", "/index.html", "text/javascript", true},
      {"/assets/gone-00000000.css", "/index.html", "text/css", true},
      {"/assets/gone.svg", "/index.html", "image/svg+xml", true},
      {"/assets/%6Dissing.js", "/index.html", "text/javascript", true},
      // Decoded names are only ever table keys.
      {"/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html", true},
      {"/..%2F..%2Fetc%2Fpasswd", "/index.html", "text/html", true},
      {"/%FF", "/index.html", "text/html", true},
      {"/%zz", "/index.html", "text/html", true},
  };
  for (const auto& c : cases) {
    auto served = serve_asset(*table_, c.path, kCsp);
    // Stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(served) << c.path;
    EXPECT_EQ(served->key, c.key) << c.path;
    EXPECT_EQ(served->mime, c.mime) << c.path;
    EXPECT_EQ(served->csp.has_value(), c.csp) << c.path;
    if (c.csp) {
      EXPECT_EQ(*served->csp, kCsp);
    }
  }
}

TEST_F(Assets, ServesTheDecompressedBytes) {
  auto served = serve_asset(*table_, "/picture", kCsp);
  ASSERT_TRUE(served);
  EXPECT_EQ(std::string(served->bytes.begin(), served->bytes.end()), kPng);
}

TEST(AssetTable, ANameWithoutAKnownExtensionIsJudgedByItsBytes) {
  struct Case {
    std::string bytes;
    const char* mime;
  };
  // The tag must be followed by a space or ">": "<pre>" begins with "<p" but goes on with "r", so
  // it does not count. The byte order mark in the last row is not among the skipped white space.
  const Case cases[] = {
      {"<!doctype html><p>", "text/html"},
      {"\r\n\t <!DOCTYPE HTML>", "text/html"},
      {"<HTML lang=ru>", "text/html"},
      {"<p>text</p>", "text/html"},
      {"<!-- a note -->", "text/html"},
      {"<pre>text</pre>", "application/octet-stream"},  // no tag a page starts with
      {"<html", "application/octet-stream"},            // cut before the tag ends
      {"\xEF\xBB\xBF<html>", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    // "route" has no extension, so the bytes alone decide.
    EXPECT_EQ(mime_type("route", std::span(data, c.bytes.size())), c.mime) << c.bytes;
  }
}

TEST(AssetTable, EveryKeyIsFoundAndNothingElse) {
  Fixture f;
  std::vector<std::string> keys;
  // Forty keys share 128 slots, so a lookup has to compare keys and walk past occupied slots
  // wherever hashes collide.
  for (int i = 0; i < 40; ++i) keys.push_back("/assets/chunk-" + std::to_string(i) + ".js");
  for (const auto& k : keys) f.add(k, k);
  const AssetTable& t = f.table();
  for (const auto& k : keys) {
    const AssetEntry* e = t.find(k);
    ASSERT_NE(e, nullptr) << k;
    EXPECT_EQ(e->key, k);
  }
  EXPECT_EQ(t.find("/assets/chunk-40.js"), nullptr);
  EXPECT_EQ(t.find(""), nullptr);
}

TEST(AssetTable, AnEmptyTableAnswersAnError) {
  Fixture f;
  // No files still gives 8 slots, all -1, so each of the four lookups stops at its first probe.
  // The error names "index.html" because "/" is turned into that name before the search.
  auto served = serve_asset(f.table(), "/", kCsp);
  ASSERT_FALSE(served);
  EXPECT_NE(served.error().find("index.html"), std::string::npos);
}

TEST(AssetTable, PercentDecodingKeepsWhatIsNoEscape) {
  struct Case {
    const char* in;
    const char* want;
  };
  // Incomplete or non-hex escapes stay as text. "%C0" is a complete escape, but its byte alone is
  // not UTF-8 and becomes the replacement character.
  const Case cases[] = {
      {"a%20b", "a b"}, {"%41%42", "AB"},   {"100%", "100%"},        {"%4", "%4"},
      {"%G1", "%G1"},   {"%e2%82%ac", "€"}, {"%C0", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace sorvik::app
