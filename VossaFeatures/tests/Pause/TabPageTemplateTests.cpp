#include <VossaFeatures/Pause/TabPageTemplate.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The text of the configuration element in a filled page.
std::string configElement(const std::string& page) {
  const std::string open = "<script type=\"application/json\" id=\"config\">";
  const auto start = page.find(open) + open.size();
  return page.substr(start, page.find("</script>", start) - start);
}

TabPageTemplate::Values values(std::string config) {
  return {std::move(config), "Breathe first", "en", "http://127.0.0.1:1/t/fonts", "data:image/svg+xml,x",
          "--bg: dusk;", "--bg: dawn;"};
}

TEST(TabPageTemplate, FillsEveryPlaceholderInOnePassWithoutScanningWhatItInserted) {
  // Every value names other placeholders; none of them may be replaced again (a Block named
  // "__DUSK__" must not receive the palette).
  TabPageTemplate::Values v{"{\"name\":\"__DUSK__ __TITLE__\"}", "T __LANG__", "ja", "F__FONTS__", "I__DAWN__",
                            "--bg: __CONFIG__;", "--bg: __FAVICON__;"};
  const std::string page = TabPageTemplate::fill(v);
  EXPECT_NE(page.find("<html lang=\"ja\">"), std::string::npos);
  EXPECT_NE(page.find("<title>T __LANG__</title>"), std::string::npos);
  EXPECT_NE(page.find("<link rel=\"icon\" href=\"I__DAWN__\">"), std::string::npos);
  EXPECT_EQ(count(page, "url(\"F__FONTS__/"), 7u);
  EXPECT_EQ(count(page, "--bg: __CONFIG__;"), 1u);
  EXPECT_EQ(count(page, "--bg: __FAVICON__;"), 1u);
  // The configuration keeps its value, its underscores written as escapes.
  EXPECT_EQ(configElement(page), "{\"name\":\"\\u005f\\u005fDUSK\\u005f\\u005f \\u005f\\u005fTITLE\\u005f\\u005f\"}");
  EXPECT_EQ(nlohmann::json::parse(configElement(page)), nlohmann::json::parse(v.config));
  // Nothing of the template's own placeholders is left; only the names inserted outside the
  // configuration remain (the fonts' value seven times).
  for (std::string_view name : {"__CONFIG__", "__LANG__", "__FAVICON__", "__DAWN__"})
    EXPECT_EQ(count(page, name), 1u) << name;
  for (std::string_view name : {"__TITLE__", "__DUSK__"}) EXPECT_EQ(count(page, name), 0u) << name;
  EXPECT_EQ(count(page, "__FONTS__"), 7u);
}

TEST(TabPageTemplate, NoConfigurationTextCanEndOrDisturbItsDataElement) {
  struct Case {
    std::string config;
    std::string element;
  };
  const Case cases[] = {
      {"{\"a\":\"</script><script>alert(1)</script>\"}", "{\"a\":\"\\u003c/script>\\u003cscript>alert(1)\\u003c/script>\"}"},
      {"{\"a\":\"<!--<script>\"}", "{\"a\":\"\\u003c!--\\u003cscript>\"}"},
      {"</SCRIPT", "\\u003c/SCRIPT"},
      {"{}", "{}"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::string page = TabPageTemplate::fill(values(c.config));
    EXPECT_EQ(configElement(page), c.element) << c.config;
    EXPECT_EQ(count(page, "<script"), 2u) << c.config;
  }
}

TEST(TabPageTemplate, ThePolicyComesFirstAndPinsTheOneScript) {
  const std::string page = TabPageTemplate::fill(values("{}"));
  const std::string policy(TabPageTemplate::contentSecurityPolicy());
  // Before any other element of the head, so it covers everything the page loads.
  const auto head = page.find("<head>\n") + 7;
  EXPECT_EQ(page.substr(head, 60), "<meta http-equiv=\"Content-Security-Policy\" content=\"default-");
  EXPECT_NE(page.find("content=\"" + policy + "\">"), std::string::npos);
  EXPECT_EQ(policy.find("default-src 'none'; script-src 'sha256-"), 0u);
  EXPECT_NE(policy.find("'; style-src 'unsafe-inline'; font-src 'self'; connect-src 'self'; img-src data:; "
                        "base-uri 'none'; form-action 'none'"),
            std::string::npos);
  // The executable script is the constant one, byte for byte, and carries no placeholder.
  const std::string scriptOpen = "<script>";
  const auto start = page.find(scriptOpen) + scriptOpen.size();
  EXPECT_EQ(page.substr(start, page.find("</script>", start) - start), TabPageTemplate::script());
  EXPECT_EQ(count(TabPageTemplate::script(), "__"), 0u);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
