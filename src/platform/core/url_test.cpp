#include "platform/core/url.hpp"

#include <gtest/gtest.h>

namespace sorvik::platform {
namespace {

// Input, and the serialised address, or "" where the input must not parse.
struct Case {
  const char* input;
  const char* href;
};

TEST(ParseUrl, SerialisesAsBrowsersDo) {
  const Case cases[] = {
      // Scheme and host are lowered; default ports go; an empty path becomes "/".
      {"HTTPS://Example.COM", "https://example.com/"},
      {"http://example.com:80/a", "http://example.com/a"},
      {"https://example.com:443", "https://example.com/"},
      {"https://example.com:0443", "https://example.com/"},
      {"http://example.com:8080", "http://example.com:8080/"},
      {"ws://h:80", "ws://h/"},
      {"wss://h:443/x", "wss://h/x"},
      {"ftp://h:21/", "ftp://h/"},
      {"https://example.com:", "https://example.com/"},
      {"http://h:65535", "http://h:65535/"},
      {"http://h:65536", ""},
      {"http://h:8a", ""},
      {"http://h:000000000080/", "http://h/"},
      // Leading and trailing controls and spaces go, tabs and newlines anywhere.
      {"  \t https://exa\nmple.com/a\tb \x01", "https://example.com/ab"},
      // Slashes after a special scheme are optional and may be backslashes.
      {"http:example.com/x", "http://example.com/x"},
      {"https:\\\\example.com\\a\\b", "https://example.com/a/b"},
      {"https:///example.com", "https://example.com/"},
      // No base: relative references and scheme-less texts do not parse.
      {"", ""},
      {"example.com", ""},
      {"/path", ""},
      {"//example.com", ""},
      {"1http://x", ""},
      {"ht tp://x", ""},
      {"http://", ""},
      {"https://:443", ""},
      {"http://user@", ""},
      // User information is percent-encoded; an empty password is dropped.
      {"https://user:pa ss@h/", "https://user:pa%20ss@h/"},
      {"https://user:@h/", "https://user@h/"},
      {"https://a@b@h/", "https://a%40b@h/"},
      {"https://a:b:c@h/", "https://a:b%3Ac@h/"},
      // Dot segments, also percent-encoded ones.
      {"http://h/a/b/../c/./d", "http://h/a/c/d"},
      {"http://h/a/%2e%2E/b", "http://h/b"},
      {"http://h/a/.%2e", "http://h/"},
      {"http://h/../../x", "http://h/x"},
      {"http://h/a/..", "http://h/"},
      {"http://h/a/.", "http://h/a/"},
      {"http://h/a/b/..?q", "http://h/a/?q"},
      // Percent-encoding of path, query and fragment, each by its own set.
      {"http://h/a b\"<>`{}", "http://h/a%20b%22%3C%3E%60%7B%7D"},
      {"http://h/путь", "http://h/%D0%BF%D1%83%D1%82%D1%8C"},
      {"http://h/%zz%41", "http://h/%zz%41"},
      {"http://h/?a b'\"<>`{}", "http://h/?a%20b%27%22%3C%3E`{}"},
      {"http://h/#a b\"<>`'{}", "http://h/#a%20b%22%3C%3E%60'{}"},
      {"http://h/?#", "http://h/?#"},
      {"http://h?q#f#g", "http://h/?q#f#g"},
      // Domains: UTS 46 mapping, Punycode, percent-decoding, forbidden code points.
      {"https://bücher.de/", "https://xn--bcher-kva.de/"},
      {"https://BÜCHER.de/", "https://xn--bcher-kva.de/"},
      {"https://faß.de/", "https://xn--fa-hia.de/"},  // nontransitional: ß stays
      {"https://ＥＸＡＭＰＬＥ．com/", "https://example.com/"},
      {"https://пример.рф", "https://xn--e1afmkfd.xn--p1ai/"},
      {"https://💩.la", "https://xn--ls8h.la/"},
      {"https://ab--c.com/", "https://ab--c.com/"},  // hyphen checks are off
      {"https://-x-.com/", "https://-x-.com/"},
      {"https://a..b/", "https://a..b/"},  // DNS length checks are off
      {"https://xn--abc.com/", ""},        // invalid Punycode
      {"https://xn--/", ""},
      {"https://ex%41mple.com/", "https://example.com/"},
      {"https://%zz.com/", ""},
      {"https://a b.com/", ""},
      {"https://a<b.com/", ""},
      {"https://a^b.com/", ""},
      {"https://a|b.com/", ""},
      {"https://a%25b.com/", ""},
      {"https://a%00b.com/", ""},
      {"https://a_b.com/", "https://a_b.com/"},
      {"https://%C3%BC.de/", "https://xn--tda.de/"},
      {"https://%FF.de/", ""},
      {"https://\xe2\x80\x8d.com/", ""},  // a lone zero-width joiner
      {"https://\xc2\xad/", ""},          // maps to nothing: empty host
      {"https://example.com./", "https://example.com./"},
      // IPv4 in all its number forms; a host ending in a number must be one.
      {"http://192.168.0.1/", "http://192.168.0.1/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://0300.0250.0.01/", "http://192.168.0.1/"},
      {"http://3232235521/", "http://192.168.0.1/"},
      {"http://192.168.1/", "http://192.168.0.1/"},
      {"http://192.11010049/", "http://192.168.0.1/"},
      {"http://1.2.3.4./", "http://1.2.3.4/"},
      {"http://0x/", "http://0.0.0.0/"},
      {"http://4294967295/", "http://255.255.255.255/"},
      {"http://4294967296/", ""},
      {"http://1.2.3.256/", ""},
      {"http://256.1.1.1/", ""},
      {"http://1.2.3.4.5/", ""},
      {"http://09.1.1.1/", ""},
      {"http://1.2.3.0x/", "http://1.2.3.0/"},
      {"http://999999999999999999999/", ""},
      {"http://example.1/", ""},
      {"http://example.0x1g/", "http://example.0x1g/"},
      {"http://1.2.3.a/", "http://1.2.3.a/"},
      {"http://１２７.0.0.1/", "http://127.0.0.1/"},
      // IPv6: compression of the first longest zero run, embedded IPv4, lower-case hex.
      {"http://[::1]/", "http://[::1]/"},
      {"http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080/"},
      {"http://[2001:DB8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/"},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {"http://[1:0:1:0:1:0:1:0]/", "http://[1:0:1:0:1:0:1:0]/"},
      {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
      {"http://[::]/", "http://[::]/"},
      {"http://[0001:0002::]/", "http://[1:2::]/"},
      {"http://[1:2:3:4:5:6:7:8]/", "http://[1:2:3:4:5:6:7:8]/"},
      {"http://[1:2:3:4:5:6:7:8:9]/", ""},
      {"http://[1::2::3]/", ""},
      {"http://[:1]/", ""},
      {"http://[1:]/", ""},
      {"http://[12345::]/", ""},
      {"http://[::1.2.3]/", ""},
      {"http://[::1.2.3.04]/", ""},
      {"http://[::1.2.3.4.5]/", ""},
      {"http://[::256.0.0.0]/", ""},
      {"http://[1:2:3:4:5:6:7:1.2.3.4]/", ""},
      {"http://[::1/", ""},
      {"http://[g::]/", ""},
      // file: an empty or "localhost" host, drive letters kept at the path's root.
      {"file:///home/u/a.txt", "file:///home/u/a.txt"},
      {"file://localhost/x", "file:///x"},
      {"file://Server/share", "file://server/share"},
      {"file:c:\\a\\..\\b", "file:///c:/b"},
      {"file:///C|/x/../..", "file:///C:/"},
      {"file://C:/x", "file:///C:/x"},
      {"FILE:/x", "file:///x"},
      // Other schemes parse by the generic rules.
      {"mailto:User@Example.com", "mailto:User@Example.com"},
      {"MailTo:a b ?c", "mailto:a b%20?c"},
      {"foo://Host:99/a/../b", "foo://Host:99/b"},
      {"foo://h/%2e/x", "foo://h/x"},
      {"foo:/.//x", "foo:/.//x"},
      {"foo://a b/", ""},
      {"data:text/plain,a\x01"
       "b",
       "data:text/plain,a%01b"},
      {"javascript:alert(1)", "javascript:alert(1)"},
      // Input that is not UTF-8 does not parse.
      {"https://h/\xff", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto url = parse_url(c.input);
    if (*c.href == '\0') {
      EXPECT_FALSE(url.has_value()) << url->href;
    } else {
      ASSERT_TRUE(url.has_value());
      EXPECT_EQ(url->href, c.href);
    }
  }
}

TEST(ParseUrl, Components) {
  auto url = parse_url("HTTPS://us%65r:p%40ss@Sub.Example.com:8443/a/./b/../c?x=1&y=%20#frag ment");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "us%65r");
  EXPECT_EQ(url->password, "p%40ss");
  EXPECT_EQ(url->host, "sub.example.com");
  EXPECT_TRUE(url->has_host);
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->path, "/a/c");
  EXPECT_EQ(url->query, "x=1&y=%20");
  EXPECT_EQ(url->fragment, "frag%20ment");

  auto plain = parse_url("http://h");
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(plain->port.has_value());
  EXPECT_FALSE(plain->query.has_value());
  EXPECT_FALSE(plain->fragment.has_value());

  auto mail = parse_url("mailto:x@y");
  ASSERT_TRUE(mail.has_value());
  EXPECT_FALSE(mail->has_host);
  EXPECT_EQ(mail->path, "x@y");

  auto file = parse_url("file:///x");
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(file->has_host);
  EXPECT_EQ(file->host, "");
}

}  // namespace
}  // namespace sorvik::platform
