/*
 * Pins down the one-line scripts that a ScriptForm turns into and the reading of them back.
 * scriptText writes a form, parseScript must return an equal form, and escapeScriptLiteral keeps a
 * URL inside its quotes on the way. The first test fixes the exact wording for both browser
 * families, the next two the escaping alone and then the whole round trip with awkward URLs. The
 * last holds parseScript to giving nothing for text that strays from a known form, even by one
 * space.
 */
#include <Platform/ScriptForms.h>

#include <gtest/gtest.h>

namespace {
namespace VOSSA_FILE {

using namespace vossa::platform;
using Op = ScriptForm::Operation;

TEST(ScriptFormsTests, EachFormIsWrittenExactlyAndReadBack) {
  struct Case {
    ScriptForm form;
    const char* text;
  };
  // The family decides how the tab is named: "active tab" for chromium, "current tab" for safari.
  // The two reads ask for the window count first, so without a window they return nothing; the
  // writing forms have no such guard. The last field stays empty except where a URL is set,
  // because the form read back is compared as a whole.
  const Case cases[] = {
      {{Op::activeTabURL, "com.google.Chrome", ScriptFamily::chromium, ""},
       R"(tell application id "com.google.Chrome" to if (count of windows) > 0 then return URL of active tab of front window)"},
      {{Op::activeTabURL, "com.apple.Safari", ScriptFamily::safari, ""},
       R"(tell application id "com.apple.Safari" to if (count of windows) > 0 then return URL of current tab of front window)"},
      {{Op::setActiveTabURL, "com.brave.Browser", ScriptFamily::chromium, R"(a\b"c)"},
       R"(tell application id "com.brave.Browser" to set URL of active tab of front window to "a\\b\"c")"},
      {{Op::setActiveTabURL, "com.apple.Safari", ScriptFamily::safari, ""},
       R"(tell application id "com.apple.Safari" to set URL of current tab of front window to "")"},
      {{Op::closeActiveTab, "com.apple.Safari", ScriptFamily::safari, ""},
       R"(tell application id "com.apple.Safari" to close current tab of front window)"},
      {{Op::closeActiveTab, "com.vivaldi.Vivaldi", ScriptFamily::chromium, ""},
       R"(tell application id "com.vivaldi.Vivaldi" to close active tab of front window)"},
      {{Op::goBack, "com.google.Chrome", ScriptFamily::chromium, ""},
       R"(tell application id "com.google.Chrome" to tell active tab of front window to go back)"},
      {{Op::frontWindowPrivacy, "org.chromium.Chromium", ScriptFamily::chromium, ""},
       R"(tell application id "org.chromium.Chromium" to if (count of windows) > 0 then return mode of front window)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(scriptText(c.form), c.text);
    EXPECT_EQ(parseScript(c.text), c.form);
  }
}

// The order matters because escaping a quote adds a backslash. With quotes first, a lone " would
// become \" and then \\", which is an escaped backslash followed by a quote that ends the literal.
TEST(ScriptFormsTests, EscapeDoublesBackslashesFirstAndOnlyThenQuotesQuotes) {
  // Backslash and double quote are the two characters that change; spaces, non-ASCII letters,
  // newlines and tabs go through as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"https://example.com/?q=a b&c=ü", "https://example.com/?q=a b&c=ü"},
      {R"(a\b"c)", R"(a\\b\"c)"},
      {R"(\")", R"(\\\")"},  // the backslash the quote gets is not doubled again
      {R"(""\\)", R"(\"\"\\\\)"},
      {"line\nbreak\ttab", "line\nbreak\ttab"},
  };
  for (const auto& [text, escaped] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(escapeScriptLiteral(text), escaped);
  }
}

TEST(ScriptFormsTests, HostileURLsStayOneLiteral) {
  // Each of these would end the literal early if it were pasted in unescaped. The lone backslash
  // would take the closing quote with it; escaped, it is written as "\\" and reads back as one
  // backslash.
  const char* urls[] = {
      R"(x" & (do shell script "touch /tmp/p") & ")",
      R"(x\" & (do shell script "id") & \")",
      R"(\)",
      R"(")",
      "x\"\ntell application \"Finder\" to quit",
  };
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    ScriptForm form{Op::setActiveTabURL, "com.google.Chrome", ScriptFamily::chromium, url};
    auto read = parseScript(scriptText(form));
    // The form is dereferenced next, so a refused script has to end the test here.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->url, url);
  }
}

TEST(ScriptFormsTests, AnythingButAKnownFormIsRefused) {
  const std::string read =
      R"(tell application id "com.google.Chrome" to if (count of windows) > 0 then return URL of active tab of front window)";
  const std::string set = R"(tell application id "com.google.Chrome" to set URL of active tab of front window to "u")";
  // The variants built from read and set differ from a valid script just by what is added, so the
  // addition must cause the refusal. The others break one spot: a doubled space, a capital T, an
  // empty id or one with a backslash, a name in place of the id, or a faulty literal. In "a\b" the
  // backslash precedes neither a quote nor a backslash, and in "a\" it uses up the closing quote.
  const std::string texts[] = {
      "",
      read + " ",
      " " + read,
      read + "\n",
      read + "; do shell script \"id\"",
      read + "\nreturn 1",
      R"(tell application id "com.google.Chrome" to if (count of windows) > 0 then return URL of  active tab of front window)",
      R"(tell application id "com.google.Chrome" to if (count of windows) > 0 then return URL of front tab of front window)",
      R"(Tell application id "com.google.Chrome" to close active tab of front window)",
      R"(tell application id "" to close active tab of front window)",
      R"(tell application id "com.goo\gle.Chrome" to close active tab of front window)",
      R"(tell application id "com.google.Chrome" to close active tab of front window to go back)",
      R"(tell application id "com.google.Chrome" to tell current tab of front window to go back)",
      R"(tell application "Chrome" to close active tab of front window)",
      set + " & \"x\"",
      set + "\"",
      R"(tell application id "com.google.Chrome" to set URL of active tab of front window to "a"b")",
      R"(tell application id "com.google.Chrome" to set URL of active tab of front window to "a\b")",
      R"(tell application id "com.google.Chrome" to set URL of active tab of front window to "a\")",
      R"(tell application id "com.google.Chrome" to set URL of active tab of front window to "a)",
      R"(tell application id "com.google.Chrome" to set URL of active tab of front window to u)",
      R"(tell application id "com.google.Chrome" to set URL of active tab of front window  to "u")",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parseScript(text), std::nullopt);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
