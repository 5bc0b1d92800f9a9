/*
 * Checks the rules by which a loopback server decides whom to answer: which addresses are
 * loopback, which Host values it takes for its port, and which Origin values belong to the site.
 * The address reader and the URL spelling of a host are checked along with them.
 */
#include "serve/hosts.h"

#include <gtest/gtest.h>

namespace {

TEST(Hosts, TellsTheLoopbackAddresses) {
  struct Case {
    const char* address;
    bool loopback;
  };
  const Case cases[] = {
      {"127.0.0.1", true}, {"127.0.0.2", true},     {"127.255.1.9", true},
      {"::1", true},       {"::ffff:127.0.0.1", true}, {"0.0.0.0", false},
      {"::", false},       {"192.168.1.5", false},  {"128.0.0.1", false},
      {"::2", false},      {"fe80::1", false},      {"::ffff:10.0.0.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    IpAddress address;
    ASSERT_TRUE(ParseIpAddress(c.address, address));
    EXPECT_EQ(IsLoopback(address), c.loopback);
  }
  IpAddress address;
  EXPECT_FALSE(ParseIpAddress("localhost", address));
  EXPECT_FALSE(ParseIpAddress("[::1]", address));
  EXPECT_FALSE(ParseIpAddress("127.0.0.1:80", address));
}

// A page of another site reaches a loopback server through a name of its own that a DNS
// server points at 127.0.0.1: the browser sends that name as the Host.
TEST(Hosts, TakesOnlyLoopbackNamesWithThePort) {
  struct Case {
    const char* host;
    int port;
    bool taken;
  };
  // The whole name must match, so localhost.evil.example fails despite its start. A host without a
  // port means 80, and brackets go with IPv6 addresses only.
  const Case cases[] = {
      {"127.0.0.1:8000", 8000, true},
      {"localhost:8000", 8000, true},
      {"LocalHost:8000", 8000, true},
      {"127.0.0.2:8000", 8000, true},
      {"[::1]:8000", 8000, true},
      {"[::ffff:127.0.0.1]:8000", 8000, true},
      {"localhost", 80, true},
      {"localhost", 8000, false},
      {"localhost:8001", 8000, false},
      {"localhost:", 8000, false},
      {"evil.example:8000", 8000, false},
      {"localhost.evil.example:8000", 8000, false},
      {"127.0.0.1.nip.io:8000", 8000, false},
      {"192.168.1.5:8000", 8000, false},
      {"::1:8000", 8000, false},
      {"[::1:8000", 8000, false},
      {"[127.0.0.1]:8000", 8000, false},
      {"", 8000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(LoopbackHost(c.host, c.port), c.taken);
  }
  EXPECT_FALSE(LoopbackHost(nullptr, 8000));
}

TEST(Hosts, TakesAnOriginOnlyOfTheSiteItself) {
  // No Origin at all is taken, as browsers leave it out of many plain requests; the text null,
  // which they send for an origin they will not name, is refused.
  EXPECT_TRUE(SameSiteOrigin(nullptr, "localhost:8000"));
  EXPECT_TRUE(SameSiteOrigin("http://localhost:8000", "localhost:8000"));
  EXPECT_FALSE(SameSiteOrigin("http://evil.example", "localhost:8000"));
  EXPECT_FALSE(SameSiteOrigin("http://localhost:8001", "localhost:8000"));
  EXPECT_FALSE(SameSiteOrigin("null", "localhost:8000"));
  EXPECT_FALSE(SameSiteOrigin("http://localhost:8000", nullptr));
  // Without brackets the address's own colons would run into the one before a port.
  EXPECT_EQ(UrlHostOf("::1"), "[::1]");
  EXPECT_EQ(UrlHostOf("127.0.0.1"), "127.0.0.1");
}

}  // namespace
