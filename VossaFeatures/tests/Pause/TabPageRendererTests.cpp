/*
 * Checks the page that TabPageRenderer builds for a blocked website or application. Each test
 * arranges a TabPageModel with blocks, a Focus filter, settings or a clock change, then calls
 * render(), which passes a reach, the fixed links and the model to the renderer. The resulting
 * HTML is cut into its JSON configuration, two colour palettes, icon and language, and the tests
 * compare those parts with exact values. The model must be arranged before render() is called,
 * since the page reflects its state at that moment. The cutting relies on literal markup, so a
 * change of spacing in the page template can break tests whose subject has not changed.
 */
#include <VossaFeatures/Pause/TabPageRenderer.h>

#include "../support/TabPageModel.h"

#include <VossaAppCore/MacSettings.h>
#include <Foundation/URLComponents.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using featuretest::TabPageModel;
using nlohmann::json;

// Overlapping matches count, because the search resumes one character after the last hit: "__" is
// found twice in "___". That makes the checks for zero strict, and the tests that expect exact
// numbers use parts that cannot overlap themselves.
std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The text between the first `open` and the `close` after it.
std::string between(const std::string& text, std::string_view open, std::string_view close) {
  // A missing opening gives an empty string.
  const auto start = text.find(open);
  if (start == std::string::npos) return {};
  const auto from = start + open.size();
  // If the closing text is missing, find returns npos and the length becomes huge, so substr
  // clamps it and returns the rest of the text. A wrong closing delimiter therefore shows up as an
  // overlong value, not an empty one.
  return text.substr(from, text.find(close, from) - from);
}

// A rendered page and the parts the tests read.
struct Page {
  // The whole page, kept for checks on raw markup that the parsed parts can't show, such as how
  // many script tags it holds.
  std::string html;
  json config;
  std::string dusk;
  std::string dawn;
  // The href value as it stands in the page, still percent-encoded.
  std::string icon;
  std::string language;
};

// Splits one rendered page into the parts above. It does not guard against a malformed page: a
// missing or broken configuration makes json::parse throw, which fails the calling test.
Page render(const TabPageModel& m, const blocking::Reach& reach) {
  Page p;
  p.html = TabPageRenderer::html(reach, TabPageModel::links(), *m.model);
  // The element ends at the first closing script tag, as it would in a browser. A name written
  // there unescaped would cut the JSON short and make the parse fail.
  p.config = json::parse(between(p.html, "<script type=\"application/json\" id=\"config\">", "</script>"));
  // The line break after the brace tells this rule from the one for the light scheme, which has a
  // space there. The palette is the text up to color-scheme, without the indentation around it.
  p.dusk = between(p.html, ":root {\n  ", "\n  color-scheme");
  p.dawn = between(p.html, "@media (prefers-color-scheme: light) {\n  :root { ", " }\n}");
  p.icon = between(p.html, "<link rel=\"icon\" href=\"", "\">");
  p.language = between(p.html, "<html lang=\"", "\">");
  return p;
}

// Must equal the address that TabPageModel::links() hands to the renderer, since the expected URLs
// are built from it.
const std::string base = "http://127.0.0.1:41000/abc";
const std::string host = "news.example.com";

TEST(TabPageRenderer, SoundSettingsChooseTheStemsCaptionsAndStatus) {
  TabPageModel m;
  m.block("Study", domain::Mode::gentle, {host});
  // Writes all five settings on each call, so the cases can share one model without a value
  // carrying over from the case before.
  const auto set = [&](std::optional<domain::Voice> voice, domain::Ambience ambience, domain::BreathLength length,
                       appcore::CaptionsSetting captions) {
    m.model->update([&](appcore::MacSettings& s) {
      s.voice = voice;
      s.ambience = ambience;
      s.length = length;
      s.captions = captions;
      s.style = domain::BreathStyle::ground;  // the page breathes calm whatever the style
    });
    return render(m, TabPageModel::site(host)).config;
  };

  // Every field of a length, by value.
  const json c = set(domain::Voice::lower, domain::Ambience::roomTone, domain::BreathLength::one,
                     appcore::CaptionsSetting::off);
  // The raw string is closed and reopened around base to splice the address in. Comparing whole
  // objects also fails on an extra or missing key, which the field-by-field checks further down
  // would not notice.
  EXPECT_EQ(c["lengths"][0], json::parse(R"({"minutes": 1, "title": "1 min", "name": "Reset",
      "spoken": "1 minute, Reset", "timeline": ")" + base + R"(/timeline?session=calm-1-pause",
      "voice": ")" + base + R"(/audio/voice?session=calm-1-pause&voice=lower",
      "tones": ")" + base + R"(/audio/tones?session=calm-1", "selected": true})"));
  EXPECT_EQ(c["lengths"][2]["spoken"], "5 minutes, Deep");
  EXPECT_EQ(c["ambience"], base + "/audio/ambience?name=roomTone");
  EXPECT_EQ(c["events"], TabPageModel::links().events);

  struct Case {
    const char* name;
    std::optional<domain::Voice> voice;
    domain::Ambience ambience;
    domain::BreathLength length;
    // The stored setting, as opposed to captions below, which is what the page must end up with.
    // The two differ when there is no sound: the setting is off, yet captions are expected on.
    appcore::CaptionsSetting captionsSetting;
    const char* voiceEnd;  // how each voice address ends; null: no voice key
    bool tones;
    const char* ambience_;  // null: no ambience key
    bool captions;
    const char* status;
    // Index into lengths, whose order is 1, 3 and 5 minutes, so BreathLength::three is 1.
    int selected;
  };
  // Tones are expected as soon as there is a voice or an ambience, and are absent when both are
  // missing. Rain alone keeps captions off because something can still be heard; with no sound at
  // all they come on despite the same setting.
  const Case cases[] = {
      {"lower voice in a room", domain::Voice::lower, domain::Ambience::roomTone, domain::BreathLength::one,
       appcore::CaptionsSetting::off, "-pause&voice=lower", true, "roomTone", false,
       "Captions off · Sound on · esc ends the breath", 0},
      {"no sound at all", std::nullopt, domain::Ambience::none, domain::BreathLength::three,
       appcore::CaptionsSetting::off, nullptr, false, nullptr, true, "Captions on · Sound off · esc ends the breath",
       1},
      {"rain without a voice", std::nullopt, domain::Ambience::rain, domain::BreathLength::five,
       appcore::CaptionsSetting::off, nullptr, true, "rain", false, "Captions off · Sound on · esc ends the breath",
       2},
      {"higher voice, captions always", domain::Voice::higher, domain::Ambience::none, domain::BreathLength::one,
       appcore::CaptionsSetting::always, "-pause&voice=higher", true, nullptr, true,
       "Captions on · Sound on · esc ends the breath", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const json config = set(k.voice, k.ambience, k.length, k.captionsSetting);
    // Stops the test before the loop indexes the array, because operator[] on a const json must
    // not be given a missing element.
    ASSERT_EQ(config["lengths"].size(), 3u);
    for (int i = 0; i < 3; ++i) {
      const json& l = config["lengths"][i];
      // Indexes 0, 1 and 2 give calm-1, calm-3 and calm-5. The timeline and voice addresses add
      // -pause to the session, while the tones address uses it bare.
      const std::string session = "calm-" + std::to_string(2 * i + 1);
      EXPECT_EQ(l["timeline"], base + "/timeline?session=" + session + "-pause");
      if (k.voiceEnd)
        EXPECT_EQ(l["voice"], base + "/audio/voice?session=" + session + k.voiceEnd);
      else
        EXPECT_FALSE(l.contains("voice"));
      if (k.tones)
        EXPECT_EQ(l["tones"], base + "/audio/tones?session=" + session);
      else
        EXPECT_FALSE(l.contains("tones"));
      EXPECT_EQ(l["selected"], i == k.selected);
    }
    if (k.ambience_)
      EXPECT_EQ(config["ambience"], base + "/audio/ambience?name=" + k.ambience_);
    else
      EXPECT_FALSE(config.contains("ambience"));
    EXPECT_EQ(config["captions"], k.captions);
    EXPECT_EQ(config["copy"]["status"], k.status);
    // The same text in each case, whatever the settings, unlike status above.
    EXPECT_EQ(config["copy"]["silentStatus"], "Captions on · Sound off · esc ends the breath");
  }
}

// Takes five minutes as the last unlock so that the mark differs from the default of ten, which a
// later test covers.
TEST(TabPageRenderer, AGentleBlockNamesTheSiteItsEndAndTheUnlockTakenLast) {
  TabPageModel m(TabPageModel::Options{.lastUnlockWindow = domain::UnlockWindow::five});
  m.block("Study", domain::Mode::gentle, {host});
  const blocking::Reach reach = TabPageModel::site(host);
  const json c = render(m, reach).config;

  EXPECT_EQ(c["mode"], "gentle");
  // Exactly the 16 texts.
  EXPECT_EQ(c["copy"], json::parse(R"({
      "pageTitle": "Breathe first · Vossa",
      "title": "Breathe first",
      "context": "news.example.com is blocked until 20:25 by Study.",
      "begin": "Begin", "stayOff": "Stay off", "question": "How do you feel?",
      "cueIn": "In", "cueHold": "Hold", "cueOut": "Out",
      "status": "Captions on · Sound off · esc ends the breath",
      "silentStatus": "Captions on · Sound off · esc ends the breath",
      "openFor": "Open news.example.com for",
      "endsAt": "Study ends at 20:25.",
      "endedEarly": "You ended the breath early, so news.example.com stays closed for now.",
      "nice": "Nice. That’s 1 today.",
      "opening": "Opening news.example.com…"})"));
  EXPECT_EQ(c["opens"], json::parse(R"([{"minutes": 5, "title": "5 min", "last": true},
      {"minutes": 10, "title": "10 min", "last": false}, {"minutes": 15, "title": "15 min", "last": false}])"));
  EXPECT_EQ(c["moods"], json::parse(R"([{"id": "calmer", "title": "Calmer"}, {"id": "same", "title": "Same"},
      {"id": "restless", "title": "Restless"}])"));

  // Nothing is cached: after two stay-offs from earlier pages, this one would confirm the third.
  m.model->stayOff(TabPageModel::site(host), domain::StayedOffSource::picker);
  m.model->stayOff(TabPageModel::site(host), domain::StayedOffSource::checkIn);
  // The number is the stay-offs already recorded plus the one this page would add: 0 + 1 in the
  // first render, 2 + 1 here. Both sources, picker and check-in, count.
  EXPECT_EQ(render(m, reach).config["copy"]["nice"], "Nice. That’s 3 today.");
}

TEST(TabPageRenderer, TheContextFollowsWhatBlocksTheSite) {
  struct Case {
    const char* name;
    // Puts the case's block or filter into a fresh model; the last case leaves it empty.
    std::function<void(TabPageModel&)> arrange;
    const char* mode;
    const char* title;
    const char* context;
    const char* endsAt;
    int last;  // the unlock length marked as taken last (ten, the default); 0: none
  };
  // A Focus filter has no end time to show, so endsAt is empty for it, as it is when nothing
  // blocks the site. That last case reads as gentle but still marks no unlock length.
  const Case cases[] = {
      {"a firm Block", [](TabPageModel& m) { m.block("Deep work", domain::Mode::firm, {host}); }, "firm",
       "Not right now", "news.example.com is blocked until 20:25 by Deep work.", "Deep work ends at 20:25.", 0},
      {"a firm Focus filter",
       [](TabPageModel& m) { m.model->setFocusFilter({m.list({host}).id}, domain::Mode::firm); }, "firm",
       "Not right now", "Your Focus is on. A breath can still help.", "", 0},
      {"a gentle Focus filter",
       [](TabPageModel& m) { m.model->setFocusFilter({m.list({host}).id}, domain::Mode::gentle); }, "gentle",
       "Breathe first", "news.example.com is quiet while your Focus is on.", "", 10},
      {"nothing", [](TabPageModel&) {}, "gentle", "Breathe first",
       "news.example.com isn’t blocked any more. The breath is still here if you want it.", "", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new model for each case, so a block or filter from one can't decide the context of the
    // next.
    TabPageModel m;
    k.arrange(m);
    const json c = render(m, TabPageModel::site(host)).config;
    EXPECT_EQ(c["mode"], k.mode);
    EXPECT_EQ(c["copy"]["title"], k.title);
    EXPECT_EQ(c["copy"]["context"], k.context);
    EXPECT_EQ(c["copy"]["endsAt"], k.endsAt);
    // All three lengths are listed; only a gentle moment for a blocked target marks the last one.
    ASSERT_EQ(c["opens"].size(), 3u);
    // The lengths are 5, 10 and 15, so a last of 0 matches none and expects false for all three.
    for (const json& open : c["opens"]) EXPECT_EQ(open["last"], open["minutes"] == k.last) << open;
  }
}

TEST(TabPageRenderer, APageReloadedAfterItsBlockEndedSaysItIsNoLongerBlocked) {
  TabPageModel m;
  m.block("Study", domain::Mode::gentle, {host});
  const blocking::Reach reach = TabPageModel::site(host);
  // Shows that the block was in force first, so the empty endsAt further down is a change and not
  // a text that was never there.
  EXPECT_EQ(render(m, reach).config["copy"]["endsAt"], "Study ends at 20:25.");

  // 8.5 hours is 30,600 seconds, which takes the clock from noon to five minutes past the 20:25
  // end. The same reach is then rendered again, so the outcome must come from the model and its
  // clock.
  m.exec.advance(8.5 * 3600);  // 20:30: the Block has ended
  const json c = render(m, reach).config;
  EXPECT_EQ(c["copy"]["context"], "news.example.com isn’t blocked any more. The breath is still here if you want it.");
  EXPECT_EQ(c["copy"]["endsAt"], "");
  EXPECT_EQ(c["copy"]["title"], "Breathe first");
}

TEST(TabPageRenderer, PalettesHoldTheirDeclarationsInOrder) {
  TabPageModel m;
  const Page p = render(m, TabPageModel::site(host));
  // The 22 names in the order the page declares them. Adding, removing or moving a declaration in
  // either palette means changing this list.
  const std::vector<std::string> names{"bg",   "tx",   "tx2",      "tx2-hc",    "line",          "line-hc",
                                       "af",   "ao",   "at",       "at-line",   "rt",            "key",
                                       "sel",  "hover", "chip",    "tile",      "tile-sel",      "tile-edge",
                                       "tile-edge-sel", "pool", "press", "orb"};
  // Both palettes share names and order; the press value is the one passed in here because it
  // differs between them.
  for (const auto& [palette, press] : {std::pair{p.dusk, "0.92"}, std::pair{p.dawn, "1.12"}}) {
    SCOPED_TRACE(palette);
    // Declarations joined by single spaces; the gradient's commas are followed by spaces too, so
    // each declaration starts after "; " and its name ends at ": ".
    std::vector<std::string> seen;
    for (std::size_t at = 0; at < palette.size();) {
      ASSERT_EQ(palette.compare(at, 2, "--"), 0);
      // For "--bg: rgba(...)" at position 0 the colon is at 4, so the name is the 2 characters
      // from position 2, "bg".
      const auto colon = palette.find(": ", at);
      seen.push_back(palette.substr(at + 2, colon - at - 2));
      const auto end = palette.find(';', colon);
      // Has to stop the test: with npos, end + 2 would wrap round to 1 and the scan would start
      // again near the front. A missing colon ends here too, as a search from npos finds nothing.
      ASSERT_NE(end, std::string::npos);
      // Steps over the semicolon and the space after it; the last declaration has no space, so
      // there the position lands exactly on the end.
      at = end + 1 == palette.size() ? end + 1 : end + 2;
    }
    EXPECT_EQ(seen, names);
    EXPECT_NE(palette.find(std::string(" --press: ") + press + "; --orb: radial-gradient(circle at 50% 48%, "),
              std::string::npos);
  }
  // Token colours with their variants and the alphas the page asks for, channels out of 255.
  for (std::string_view d : {"--bg: rgba(23, 21, 42, 1.00);", "--tx2-hc: rgba(220, 213, 226, 1.00);",
                             "--line-hc: rgba(244, 236, 223, 0.20);", "--at-line: rgba(248, 201, 149, 0.40);",
                             "--chip: rgba(244, 236, 223, 0.08);", "--pool: rgba(250, 198, 140, 0.16);",
                             "--tile-edge-sel: inset 0 1px 0 rgba(248, 201, 149, 0.45), inset 0 0 0 1px "
                             "rgba(248, 201, 149, 0.30);"})
    EXPECT_NE(p.dusk.find(d), std::string::npos) << d;
  // Checks the end of the string, so the gradient must be the last declaration with nothing after
  // its semicolon. The last three stops keep one colour and lower its alpha from 0.62 to 0.00,
  // which fades the edge out.
  EXPECT_TRUE(p.dusk.ends_with("--orb: radial-gradient(circle at 50% 48%, rgba(255, 247, 234, 1.00) 0%, "
                               "rgba(254, 228, 191, 1.00) 26%, rgba(248, 201, 149, 1.00) 47%, "
                               "rgba(242, 176, 122, 0.62) 60%, rgba(242, 176, 122, 0.18) 67%, "
                               "rgba(242, 176, 122, 0.00) 72%);"));
  // The light palette has its own alphas as well as its own colours: chip is 0.06 here against
  // 0.08 in dusk, and pool 0.22 against 0.16.
  for (std::string_view d : {"--bg: rgba(244, 238, 228, 1.00);", "--tx2-hc: rgba(62, 56, 80, 1.00);",
                             "--at-line: rgba(143, 78, 28, 0.40);", "--chip: rgba(38, 34, 54, 0.06);",
                             "--tile: rgba(38, 34, 54, 0.04);", "--pool: rgba(240, 174, 114, 0.22);"})
    EXPECT_NE(p.dawn.find(d), std::string::npos) << d;
}

TEST(TabPageRenderer, TheIconIsAnEncodedSVGOfTheOrbOnTheNight) {
  TabPageModel m;
  const std::string icon = render(m, TabPageModel::site(host)).icon;
  const std::string prefix = "data:image/svg+xml,";
  ASSERT_EQ(icon.rfind(prefix, 0), 0u);
  const std::string encoded = icon.substr(prefix.size());
  // A raw double quote would end the href attribute, and a raw # would start a URL fragment and
  // cut the image off. The SVG itself uses single quotes, so its attributes need no double ones.
  for (char c : {'<', '>', '#', '"'}) EXPECT_EQ(encoded.find(c), std::string::npos) << c;
  const auto decoded = percentDecoded(encoded);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->rfind("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 32 32'>", 0), 0u);
  // The colours are those of the dusk palette written in hex: #17152A is 23, 21, 42, its bg, and
  // the four stops match the orb's, from #FFF7EA (255, 247, 234) to #F2B07A (242, 176, 122).
  for (std::string_view part :
       {"<radialGradient id='g'><stop offset='0' stop-color='#FFF7EA'/><stop offset='0.4' stop-color='#FEE4BF'/>"
        "<stop offset='0.7' stop-color='#F8C995'/><stop offset='1' stop-color='#F2B07A' stop-opacity='0'/>"
        "</radialGradient>",
        "<rect width='32' height='32' rx='8' fill='#17152A'/>", "<circle cx='16' cy='16' r='12' fill='url(#g)'/>"})
    EXPECT_NE(decoded->find(part), std::string::npos) << part;
}

TEST(TabPageRenderer, TheLanguageIsTheLocalesOrEnglish) {
  // The part before the underscore is used when it is a plain language code. An empty one, as in
  // "_US", gives en, and so does one with a quote, which would otherwise close the lang attribute.
  const std::pair<const char*, const char*> cases[] = {
      {"ja_JP", "ja"}, {"de_DE", "de"}, {"en_GB", "en"}, {"", "en"}, {"_US", "en"}, {"x\"y_US", "en"},
  };
  for (const auto& [locale, language] : cases) {
    TabPageModel m(TabPageModel::Options{.locale = locale});
    EXPECT_EQ(render(m, TabPageModel::site(host)).language, language) << locale;
  }
}

TEST(TabPageRenderer, NamesFromOutsideReachThePageAsTextOnly) {
  struct Case {
    const char* name;
    std::string block;
    std::string app;  // empty: a reach for the website
    std::string context;
  };
  // The contexts hold the names unchanged, because they are compared after JSON parsing has undone
  // any escapes. The exception is the byte FF, which is not valid UTF-8 and must arrive as the
  // replacement character U+FFFD, the bytes EF BF BD.
  const Case cases[] = {
      {"a comment opener", "x<!--<script>y", "", "news.example.com is blocked until 20:25 by x<!--<script>y."},
      {"a script end", "</script>", "", "news.example.com is blocked until 20:25 by </script>."},
      {"a placeholder", "__FONTS__", "", "news.example.com is blocked until 20:25 by __FONTS__."},
      {"an application name that is not UTF-8", "Study", "Caf\xFF",
       "Caf\xEF\xBF\xBD is blocked until 20:25 by Study."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TabPageModel m;
    const domain::AppRef cafe{domain::AppID("org.example.Cafe"), "Cafe"};
    // One block covers both the website and the application, so either reach is blocked by it. The
    // application is listed as "Cafe", yet the context is expected to show the name carried by the
    // reach.
    m.block(k.block, domain::Mode::gentle, {host}, {cafe});
    const Page p = render(m, k.app.empty() ? TabPageModel::site(host) : TabPageModel::app("org.example.Cafe", k.app));
    EXPECT_EQ(p.config["copy"]["context"], k.context);
    EXPECT_EQ(p.config["mode"], "gentle");  // the whole configuration, not "{}"
    // The two are the configuration element and the page's own script. A name written raw would
    // raise this count, or the count of closing tags below.
    EXPECT_EQ(count(p.html, "<script"), 2u);
    EXPECT_EQ(count(p.html, "</script>"), 2u);
    EXPECT_EQ(count(p.html, "<!--"), 0u);
    // Covers two things: no placeholder is left unfilled, and a block named like one appears in
    // the page with its underscores escaped, even though the parsed context above still reads
    // __FONTS__.
    EXPECT_EQ(count(p.html, "__"), 0u);
    // The real fonts placeholder must still have received its address, also in the case where a
    // block bears the same name.
    EXPECT_NE(p.html.find("url(\"" + base + "/fonts/Nunito-wght.woff2\")"), std::string::npos);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
