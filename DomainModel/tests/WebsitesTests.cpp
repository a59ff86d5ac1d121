#include <DomainModel/Websites.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vossa::domain;

namespace {
namespace VOSSA_FILE {

using DomainList = std::vector<std::string>;

std::string repeatedChar(char c, std::size_t n) { return std::string(n, c); }

// Three 63-character labels, a label of `n` letters, then ".com": 196 + n characters.
std::string longName(std::size_t n) {
  std::string label = repeatedChar('a', 63);
  return label + "." + label + "." + label + "." + repeatedChar('b', n) + ".com";
}


TEST(WebsitesParse, WholeAddressesBecomeBareDomainsAndTheRestIsHandedBack) {
  auto parsed = Websites::parse("HTTPS://user:pw@WWW.Example.COM:8080/p?q#f, example.com;foo");
  EXPECT_EQ(parsed.domains, DomainList{"example.com"});
  EXPECT_EQ(parsed.rejected, DomainList{"foo"});
}

TEST(WebsitesParse, EverySeparatorCutsAndEmptyPiecesAreSkipped) {
  // Comma, semicolon, space, tab, line break, a run of commas, an ideographic space (U+3000) and
  // a line separator (U+2028).
  auto parsed = Websites::parse(
      "a.com,b.com;c.com d.com\te.com\nf.com,,g.com\xE3\x80\x80h.com\xE2\x80\xA8i.com\r\n");
  EXPECT_EQ(parsed.domains, (DomainList{"a.com", "b.com", "c.com", "d.com", "e.com", "f.com", "g.com", "h.com", "i.com"}));
  EXPECT_TRUE(parsed.rejected.empty());
  EXPECT_EQ(Websites::parse(""), Websites::Parsed{});
  EXPECT_EQ(Websites::parse(" ,;\n"), Websites::Parsed{});
}

TEST(WebsitesParse, RepeatsCollapseInDomainsButStayInRejected) {
  auto parsed = Websites::parse("YouTube.com https://www.youtube.com/watch youtube.com. Foo_Bar Foo_Bar n\xC3\xA4me.de");
  EXPECT_EQ(parsed.domains, DomainList{"youtube.com"});
  EXPECT_EQ(parsed.rejected, (DomainList{"Foo_Bar", "Foo_Bar", "n\xC3\xA4me.de"}));  // exactly as typed
}

TEST(WebsitesClean, StripsEachPartOfAnAddress) {
  struct Case {
    const char* entry;
    std::optional<std::string> domain;
  } cases[] = {
      {"  Example.COM \n", "example.com"},
      {"https://user:pass@www.example.com:443/path?q=1#top", "example.com"},
      {"ftp://example.com", "example.com"},
      {"example.com/a@b.org", "example.com"},  // path goes before the user part is looked at
      {"a@b@mail.example.org", "mail.example.org"},
      {"example.com...", "example.com"},
      {"www.www.example.com", "www.example.com"},  // one "www." only
      {"news.bbc.co.uk", "news.bbc.co.uk"},
      {"xn--bcher-kva.example", "xn--bcher-kva.example"},
      {"localhost", std::nullopt},
      {"www.example", std::nullopt},  // one label left after "www."
      {"192.168.0.1", std::nullopt},
      {"example.c", std::nullopt},
      {"example.c0m", std::nullopt},
      {"example.xn--p1ai", std::nullopt},
      {"-example.com", std::nullopt},
      {"example-.com", std::nullopt},
      {"exa..mple.com", std::nullopt},
      {".example.com", std::nullopt},
      {"ex_ample.com", std::nullopt},
      {"b\xC3\xBC" "cher.de", std::nullopt},  // non-ASCII letter
      {"http://", std::nullopt},
      {"", std::nullopt},
      {"\xFF\xFE.com", std::nullopt},  // invalid UTF-8 never becomes a domain
  };
  for (const auto& c : cases) EXPECT_EQ(Websites::clean(c.entry), c.domain) << c.entry;
}

TEST(WebsitesIsValidDomain, LabelAndNameLengthLimits) {
  std::string label63 = repeatedChar('a', 63) + ".com";
  std::string label64 = repeatedChar('a', 64) + ".com";
  EXPECT_TRUE(Websites::isValidDomain(label63));
  EXPECT_FALSE(Websites::isValidDomain(label64));

  std::string name253 = longName(57);
  std::string name254 = longName(58);
  ASSERT_EQ(name253.size(), 253u);
  ASSERT_EQ(name254.size(), 254u);
  EXPECT_TRUE(Websites::isValidDomain(name253));
  EXPECT_FALSE(Websites::isValidDomain(name254));
  // The same limits hold through cleaning.
  EXPECT_EQ(Websites::clean("https://" + name253 + "/"), name253);
  EXPECT_EQ(Websites::clean(name254), std::nullopt);

  EXPECT_FALSE(Websites::isValidDomain("Example.com"));  // upper case is not a domain
  EXPECT_FALSE(Websites::isValidDomain("example.com."));
  EXPECT_FALSE(Websites::isValidDomain("example. com"));
}

TEST(WebsitesCovers, DomainCoversItselfAndSubdomainsByExactText) {
  struct Case {
    const char* host;
    bool covered;
  } cases[] = {
      {"youtube.com", true},     {"m.youtube.com", true},   {"a.b.youtube.com", true},
      {"notyoutube.com", false}, {"youtube.com.evil.org", false}, {"YouTube.com", false},
      {"youtube.com.", false},   {"outube.com", false},     {".youtube.com", true},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Websites::covers("youtube.com", c.host), c.covered) << c.host;
}

TEST(WebsitesMatchingDomain, GivesTheFirstCoveringDomainInListOrder) {
  DomainList list{"reddit.com", "old.reddit.com", "example.org"};
  EXPECT_EQ(Websites::matchingDomain("old.reddit.com", list), "reddit.com");
  EXPECT_EQ(Websites::matchingDomain("old.reddit.com", DomainList{"old.reddit.com", "reddit.com"}), "old.reddit.com");
  EXPECT_EQ(Websites::matchingDomain("www.example.org", list), "example.org");
  EXPECT_EQ(Websites::matchingDomain("example.com", list), std::nullopt);
  EXPECT_EQ(Websites::matchingDomain("reddit.com", DomainList{}), std::nullopt);
}

TEST(WebsitesNormalizedHost, HostsFromBrowsersMeetStoredDomains) {
  struct Case {
    const char* host;
    const char* normalized;
  } cases[] = {
      {"YouTube.com", "youtube.com"},
      {"youtube.com.", "youtube.com"},
      {"WWW.YOUTUBE.COM..", "www.youtube.com"},
      {" \tm.YouTube.com.\n", "m.youtube.com"},
      {"youtube.com", "youtube.com"},
      {"...", ""},
      {"", ""},
      {"xn--BCHER-kva.Example", "xn--bcher-kva.example"},
      {"\xC3\x9C" "ber.DE", "\xC3\x9C" "ber.de"},  // only ASCII letters change
  };
  for (const auto& c : cases) EXPECT_EQ(Websites::normalizedHost(c.host), c.normalized) << c.host;

  DomainList list{"youtube.com"};
  for (const char* host : {"YouTube.com", "youtube.com.", "M.YOUTUBE.COM."})
    EXPECT_EQ(Websites::matchingDomain(Websites::normalizedHost(host), list), "youtube.com") << host;
}

TEST(WebsitesMerge, FillsUpToTheCapAndReportsOverflow) {
  DomainList current;
  for (int i = 0; i < 39; ++i) current.push_back("site" + std::to_string(i) + ".com");
  auto result = Websites::merge(current, {"new1.com", "new2.com", "new3.com"}, Websites::cap);
  EXPECT_EQ(result.merged.size(), 40u);
  EXPECT_EQ(result.merged.back(), "new1.com");
  EXPECT_EQ(result.overflow, (DomainList{"new2.com", "new3.com"}));

  // A domain already present changes nothing and is not overflow.
  auto same = Websites::merge(current, {"site3.com"}, Websites::cap);
  EXPECT_EQ(same.merged, current);
  EXPECT_TRUE(same.overflow.empty());

  // Repeats in what is added collapse while there is room; past the cap they are listed each time.
  auto repeats = Websites::merge({"a.com"}, {"b.com", "b.com", "c.com", "c.com", "a.com"}, 2);
  EXPECT_EQ(repeats.merged, (DomainList{"a.com", "b.com"}));
  EXPECT_EQ(repeats.overflow, (DomainList{"c.com", "c.com"}));

  // A list over the cap is not shortened.
  auto over = Websites::merge({"a.com", "b.com", "c.com"}, {"d.com", "b.com"}, 2);
  EXPECT_EQ(over.merged, (DomainList{"a.com", "b.com", "c.com"}));
  EXPECT_EQ(over.overflow, DomainList{"d.com"});

  auto nothing = Websites::merge({"a.com"}, {}, 0);
  EXPECT_EQ(nothing.merged, DomainList{"a.com"});
  EXPECT_TRUE(nothing.overflow.empty());
}

}  // namespace VOSSA_FILE
}  // namespace
