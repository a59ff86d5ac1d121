/*
 * Checks both directions between a VossaLink and its URL text: url() writes the link with escaped
 * query items, and the constructor reads one back. Parsing always yields a link, so text that is
 * no URL or names an unknown host becomes main(), while a breathe link merely loses items it
 * cannot use. The scheme is ignored when parsing but checked when writing, where formedURL()
 * reports a bad one as nullopt and url() replaces it with a file URL. Without an argument, url()
 * takes the scheme from the information dictionary.
 */
#include <SharedState/VossaLink.h>

#include <gtest/gtest.h>

#include <limits>

#include <support/Scoped.h>

using namespace vossa;
using namespace vossa::shared;
using vossa::testsupport::ScopedInfo;

namespace vossa::shared {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in VossaLink's own
// namespace; elsewhere, failures would print the object's raw bytes.
void PrintTo(const VossaLink& link, std::ostream* os) { *os << link.url("vossa"); }
}  // namespace vossa::shared

TEST(VossaLinkTests, EachLinkBuildsItsURLAndParsesBack) {
  // An absent item is left out, but an empty style is kept as "style=", so that nullopt and ""
  // stay different after a round trip.
  const std::pair<VossaLink, const char*> cases[] = {
      {VossaLink::breathe("calm", 3), "vossa://breathe?style=calm&minutes=3"},
      {VossaLink::breathe(), "vossa://breathe"},
      {VossaLink::breathe("calm"), "vossa://breathe?style=calm"},
      {VossaLink::breathe(std::nullopt, 5), "vossa://breathe?minutes=5"},
      {VossaLink::breathe("", -5), "vossa://breathe?style=&minutes=-5"},
      {VossaLink::focus(), "vossa://focus"},
      {VossaLink::today(), "vossa://today"},
      {VossaLink::settings(), "vossa://settings"},
      {VossaLink::main(), "vossa://main"},
  };
  for (const auto& [link, url] : cases) {
    EXPECT_EQ(link.url("vossa"), url);
    EXPECT_EQ(VossaLink(url), link) << url;
  }
}

// The host is compared undecoded and case-sensitively, so "bre%61the" and "Today" both become
// main(), although %61 is an "a". Query values, in contrast, are decoded: minutes=%33 is 3.
TEST(VossaLinkTests, ParsingFollowsTheHostAsWrittenAndNeverFails) {
  // Minutes must be an optional sign and digits that fit in 64 bits; anything else drops the
  // minutes and keeps the link. Of two styles the first wins. One broken escape discards the whole
  // query, so "style=%zz&minutes=3" loses its valid minutes as well.
  const std::pair<const char*, VossaLink> cases[] = {
      {"vossa://breathe?minutes=abc", VossaLink::breathe()},
      {"vossa://breathe?minutes=+3", VossaLink::breathe(std::nullopt, 3)},
      {"vossa://breathe?minutes=-0", VossaLink::breathe(std::nullopt, 0)},
      {"vossa://breathe?minutes=3.0", VossaLink::breathe()},
      {"vossa://breathe?minutes=+", VossaLink::breathe()},
      {"vossa://breathe?minutes=", VossaLink::breathe()},
      {"vossa://breathe?minutes=99999999999999999999", VossaLink::breathe()},
      {"vossa://breathe?minutes=-9223372036854775808",
       VossaLink::breathe(std::nullopt, std::numeric_limits<std::int64_t>::min())},
      {"vossa://breathe?style=a&style=b", VossaLink::breathe("a")},
      {"vossa://breathe?style", VossaLink::breathe("")},
      {"vossa://breathe?minutes=1&style=box&x=y", VossaLink::breathe("box", 1)},
      {"vossa://breathe?style=c%61lm%20b&minutes=%33", VossaLink::breathe("calm b", 3)},
      {"vossa://breathe?style=%zz&minutes=3", VossaLink::breathe()},  // a broken escape: no items
      {"vossa://breathe?style=%FF", VossaLink::breathe()},            // not UTF-8: no items
      {"vossa://breathe#style=calm", VossaLink::breathe()},
      {"vossa://user@breathe:80/path?style=calm", VossaLink::breathe("calm")},
      {"vossa://focus?style=calm", VossaLink::focus()},
      {"https://today", VossaLink::today()},
      {"vossa://settings", VossaLink::settings()},
      {"vossa://bre%61the", VossaLink::main()},
      {"vossa://Today", VossaLink::main()},
      {"vossa://BREATHE?style=calm", VossaLink::main()},
      {"vossa://elsewhere", VossaLink::main()},
      {"file:///x", VossaLink::main()},
      {"vossa:today", VossaLink::main()},
      {"vossa://", VossaLink::main()},
      {"vossa://breathe:x?style=calm", VossaLink::main()},  // not a URL: the port is not a number
      {"", VossaLink::main()},
      {"not a url at all", VossaLink::main()},
  };
  for (const auto& [url, link] : cases) EXPECT_EQ(VossaLink(url), link) << url;

  // Links nesting brackets as deep as the other readers' inputs are ordinary text.
  for (std::size_t depth : {10u, 1000u, 100000u}) {
    // %5B is an escaped "[", so the query decodes to depth brackets of plain text. Unescaped in
    // the host's place, the same brackets name no known host and give main().
    std::string escaped;
    for (std::size_t i = 0; i < depth; ++i) escaped += "%5B";
    EXPECT_EQ(VossaLink("vossa://breathe?style=" + escaped), VossaLink::breathe(std::string(depth, '['))) << depth;
    EXPECT_EQ(VossaLink("vossa://" + std::string(depth, '[')), VossaLink::main()) << depth;
  }
}

TEST(VossaLinkTests, StylesOfAnyTextSurviveTheRoundTrip) {
  // These styles contain the query's own delimiters. Unescaped, "a&minutes=9" would split into the
  // style "a" and a second minutes item, and "#1" would end the query and start a fragment.
  for (const char* style : {"calm", "box", "a&minutes=9", "x=y", "50% off", "a+b c", "#1", "ruhig/still", "やすらぎ"}) {
    VossaLink link = VossaLink::breathe(style, 1);
    std::string url = link.url("vossa");
    EXPECT_EQ(VossaLink(url), link) << url;
    EXPECT_EQ(url.find(' '), std::string::npos) << url;
  }
  EXPECT_EQ(VossaLink::breathe("a&b=c").url("vossa"), "vossa://breathe?style=a%26b%3Dc");
}

TEST(VossaLinkTests, SchemeComesFromTheDictionaryAndABadOneGivesTheRootFileURL) {
  {
    ScopedInfo info(R"({"VossaURLScheme": "vossa-dev"})");
    EXPECT_EQ(VossaLink::scheme(), "vossa-dev");
    EXPECT_EQ(VossaLink::focus().url(), "vossa-dev://focus");
  }
  {
    // A scheme that is not text is treated like a missing one and falls back to "vossa". The
    // separate blocks put the earlier dictionary back before this one is installed.
    ScopedInfo info(R"({"VossaURLScheme": 3})");
    EXPECT_EQ(VossaLink::scheme(), "vossa");
    EXPECT_EQ(VossaLink::today().url(), "vossa://today");
  }
  // Each of these breaks URL scheme syntax: empty, starting with a digit, or containing a space, a
  // colon or a slash.
  for (const char* bad : {"", "1vossa", "vos sa", "vossa:", "vossa/x"}) {
    EXPECT_EQ(VossaLink::focus().url(bad), "file:///") << bad;
    EXPECT_EQ(VossaLink::focus().formedURL(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(VossaLink::breathe("calm").formedURL("vossa"), "vossa://breathe?style=calm");
}
