#include <VossaFeatures/Pause/TabPageRenderer.h>

#include <VossaFeatures/Pause/TabPageTemplate.h>

#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaDesign/Tokens.h>

#include <DomainModel/Breathing.h>
#include <DomainModel/PauseContext.h>
#include <DomainModel/RawValue.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/UnlockWindow.h>

#include <Foundation/RGBA.h>
#include <Foundation/Text.h>

#include <unicode/locid.h>

#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
using Config = TabPageRenderer::Config;
using design::Tokens::ColorPair;

// ---- The configuration ------------------------------------------------------------------------

std::string_view modeName(domain::Strictness strictness) {
  switch (strictness) {
    case domain::Strictness::gentle: return "gentle";
    case domain::Strictness::firm: return "firm";
    case domain::Strictness::ultraHard: return "ultraHard";
  }
  return "firm";
}

const std::string& lengthName(domain::BreathLength length) {
  switch (length) {
    case domain::BreathLength::one: return Copy::TabPage::reset();
    case domain::BreathLength::three: return Copy::TabPage::settle();
    case domain::BreathLength::five: return Copy::TabPage::deep();
  }
  return Copy::TabPage::reset();
}

Config configuration(const blocking::Reach& reach, const blocking::TabPageLinks& links,
                     const appcore::AppModel& model) {
  // What the model says of the reach and the user's settings, read in this order.
  const domain::PauseContext context = model.pauseContext(reach);
  const std::string& target = reach.target.displayName();
  const appcore::AppEnvironment& env = model.env();
  const std::string until =
      context.until ? copy::Format::time(*context.until, env.locale(), env.calendar().timeZone()) : std::string();
  const std::string source = context.sourceName.value_or("");
  const domain::Strictness strictness = context.strictness;
  const bool openEnded = context.isOpenEnded;
  const appcore::MacSettings& settings = *model.settings;
  const bool soundOn = settings.soundOn();

  Config config;
  config.mode = modeName(strictness);
  config.captions = model.captionsOn() || !soundOn;  // a page without sound always shows captions
  config.events = links.events;

  // The page always breathes in the calm style, whatever style the settings hold.
  for (domain::BreathLength length : domain::allCases<domain::BreathLength>()) {
    const int minutes = domain::minutes(length);
    const std::string session = domain::SessionKey{domain::BreathStyle::calm, length}.fileStem();
    Config::Length& l = config.lengths.emplace_back();
    l.minutes = minutes;
    l.title = Copy::TabPage::minutes(minutes);
    l.name = lengthName(length);
    l.spoken = Copy::TabPage::spokenLength(minutes, l.name);
    l.timeline = links.timeline + "?session=" + session + "-pause";
    if (settings.voice)
      l.voice = links.audio + "/voice?session=" + session + "-pause&voice=" +
                std::string(domain::rawValue(*settings.voice));
    // The tones play under the voice and under the ambience alike.
    if (soundOn) l.tones = links.audio + "/tones?session=" + session;
    l.selected = length == settings.length;
  }

  if (settings.ambience != domain::Ambience::none)
    config.ambience = links.audio + "/ambience?name=" + std::string(domain::rawValue(settings.ambience));

  for (domain::Mood mood : domain::allCases<domain::Mood>()) {
    const std::string& title = mood == domain::Mood::calmer ? Copy::TabPage::calmer()
                               : mood == domain::Mood::same ? Copy::TabPage::same()
                                                            : Copy::TabPage::restless();
    config.moods.push_back({std::string(domain::rawValue(mood)), title});
  }

  // All three are listed; the page offers them only where the moment allows.
  const std::optional<domain::UnlockWindow> last = model.checkInOptions(reach, true).highlighted;
  for (domain::UnlockWindow window : domain::allCases<domain::UnlockWindow>()) {
    const int minutes = domain::minutes(window);
    config.opens.push_back({minutes, Copy::TabPage::minutes(minutes), last == window});
  }

  // A source without an end or a name (the page reloaded after its Block ended) reads as no longer
  // blocked, as the veil says it, rather than "blocked until  by .".
  std::string contextLine;
  std::string endsAt;
  if (openEnded) {
    contextLine = strictness == domain::Strictness::gentle ? Copy::FocusFilter::blocked(target)
                                                           : Copy::FocusFilter::firmContext();
  } else if (!context.sourceName || !context.until) {
    contextLine = Copy::Pause::notBlocked(target);
  } else {
    contextLine = Copy::TabPage::blocked(target, until, source);
    endsAt = Copy::TabPage::endsAt(source, until);
  }

  config.copy = {
      {"pageTitle", Copy::TabPage::pageTitle()},
      {"title", strictness == domain::Strictness::gentle ? Copy::TabPage::breatheFirst()
                                                         : Copy::TabPage::notRightNow()},
      {"context", std::move(contextLine)},
      {"begin", Copy::TabPage::begin()},
      {"stayOff", Copy::TabPage::stayOff()},
      {"question", Copy::TabPage::question()},
      {"cueIn", Copy::TabPage::cueIn()},
      {"cueHold", Copy::TabPage::cueHold()},
      {"cueOut", Copy::TabPage::cueOut()},
      {"status", Copy::Pause::status(config.captions ? Copy::Pause::captionsOn() : Copy::Pause::captionsOff(),
                                     soundOn ? Copy::Pause::soundOn() : Copy::Pause::soundOff())},
      {"silentStatus", Copy::Pause::status(Copy::Pause::captionsOn(), Copy::Pause::soundOff())},
      {"openFor", Copy::TabPage::openFor(target)},
      {"endsAt", std::move(endsAt)},
      {"endedEarly", Copy::TabPage::endedEarly(target)},
      // Counts the stay-off this page would confirm.
      {"nice", Copy::TabPage::nice(model.today().stayedOff + 1)},
      {"opening", Copy::TabPage::opening(target)},
  };
  return config;
}

// The text as valid UTF-8: a name read from a broken desktop entry keeps its good characters,
// with U+FFFD for each bad sequence, and the configuration still encodes.
void putText(json::Encoder& e, std::string_view key, const std::string& text) {
  e.encodeWith(key, [&](json::Encoder& value) {
    if (text::isValidUTF8(text))
      value.string(text);
    else
      value.string(text::utf8(text::scalars(text)));
  });
}

void putText(json::Encoder& e, std::string_view key, const std::optional<std::string>& text) {
  if (text) putText(e, key, *text);
}

// ---- The palettes ------------------------------------------------------------------------------

// "rgba(R, G, B, A)": the channels times 255 rounded half away from zero, the alpha to two decimals.
std::string css(const RGBA& c) {
  char text[64];
  std::snprintf(text, sizeof text, "rgba(%ld, %ld, %ld, %.2f)", std::lround(c.red * 255), std::lround(c.green * 255),
                std::lround(c.blue * 255), c.alpha);
  return text;
}

// The custom-property declarations of the dark (dusk) or the light (dawn) scheme.
std::string palette(bool dusk) {
  namespace Color = design::Tokens::Color;
  const auto plain = [dusk](const ColorPair& p) { return dusk ? p.dusk : p.dawn; };
  const auto c = [&](const ColorPair& p) { return css(plain(p)); };
  const auto a = [&](const ColorPair& p, double alpha) { return css(plain(p).withAlpha(alpha)); };
  const auto hc = [dusk](const ColorPair& p) {
    const std::optional<RGBA>& more = dusk ? p.duskHighContrast : p.dawnHighContrast;
    return css(more.value_or(dusk ? p.dusk : p.dawn));
  };
  const std::pair<std::string_view, std::string> declarations[] = {
      {"bg", c(Color::bg)},
      {"tx", c(Color::textPrimary)},
      {"tx2", c(Color::textSecondary)},
      {"tx2-hc", hc(Color::textSecondary)},
      {"line", c(Color::line)},
      {"line-hc", hc(Color::line)},
      {"af", c(Color::accentFill)},
      {"ao", c(Color::accentOn)},
      {"at", c(Color::accentText)},
      {"at-line", a(Color::accentText, 0.4)},
      {"rt", c(Color::ringTrack)},
      {"key", a(Color::textPrimary, 0.22)},
      {"sel", c(Color::selectionFill)},
      {"hover", c(Color::hoverFill)},
      {"chip", a(Color::textPrimary, dusk ? 0.08 : 0.06)},
      {"tile", a(Color::textPrimary, dusk ? 0.05 : 0.04)},
      {"tile-sel", c(Color::surface2)},
      {"tile-edge", "inset 0 0 0 1px " + a(Color::textPrimary, 0.1)},
      {"tile-edge-sel",
       "inset 0 1px 0 " + a(Color::accentText, 0.45) + ", inset 0 0 0 1px " + a(Color::accentText, 0.3)},
      {"pool", a(Color::orbPool, dusk ? 0.16 : 0.22)},
      {"press", dusk ? "0.92" : "1.12"},
      {"orb", "radial-gradient(circle at 50% 48%, " + c(Color::orbCore) + " 0%, " + c(Color::orbBody) + " 26%, " +
                  a(Color::orbGlow, 1) + " 47%, " + a(Color::orbRim, 0.62) + " 60%, " + a(Color::orbRim, 0.18) +
                  " 67%, " + a(Color::orbRim, 0) + " 72%)"},
  };
  std::string out;
  for (const auto& [name, value] : declarations) {
    if (!out.empty()) out += ' ';
    out.append("--").append(name).append(": ").append(value).append(";");
  }
  return out;
}

// ---- The icon and the language -----------------------------------------------------------------

// The tab's icon: the orb on the night background, as an SVG data address.
std::string icon() {
  const std::string_view svg =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 32 32'>"
      "<defs><radialGradient id='g'>"
      "<stop offset='0' stop-color='#FFF7EA'/>"
      "<stop offset='0.4' stop-color='#FEE4BF'/>"
      "<stop offset='0.7' stop-color='#F8C995'/>"
      "<stop offset='1' stop-color='#F2B07A' stop-opacity='0'/>"
      "</radialGradient></defs>"
      "<rect width='32' height='32' rx='8' fill='#17152A'/>"
      "<circle cx='16' cy='16' r='12' fill='url(#g)'/>"
      "</svg>";
  std::string out = "data:image/svg+xml,";
  for (char ch : svg) {
    switch (ch) {
      case '<': out += "%3C"; break;
      case '>': out += "%3E"; break;
      case '#': out += "%23"; break;
      default: out += ch;
    }
  }
  return out;
}

// The locale's language code for the document's "lang" attribute; "en" when the locale names no
// language, or a language that is not 2 to 8 ASCII letters (the environment's locale text reaches
// the markup, so only a well-formed code does).
std::string languageCode(const Locale& locale) {
  const icu::Locale parsed(locale.identifier().c_str());
  const std::string_view code = parsed.getLanguage();
  if (code.size() < 2 || code.size() > 8) return "en";
  for (char ch : code)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) return "en";
  return std::string(code);
}

}  // namespace VOSSA_FILE
}  // namespace

void TabPageRenderer::Config::toJSON(json::Encoder& e) const {
  using VOSSA_FILE::putText;
  putText(e, "mode", mode);
  e.encode("captions", captions);
  putText(e, "events", events);
  e.encodeWith("lengths", [&](json::Encoder& list) {
    list.emptyArray();
    for (const Length& l : lengths)
      list.appendWith([&](json::Encoder& item) {
        item.encode("minutes", l.minutes);
        putText(item, "title", l.title);
        putText(item, "name", l.name);
        putText(item, "spoken", l.spoken);
        putText(item, "timeline", l.timeline);
        putText(item, "voice", l.voice);
        putText(item, "tones", l.tones);
        item.encode("selected", l.selected);
      });
  });
  putText(e, "ambience", ambience);
  e.encodeWith("moods", [&](json::Encoder& list) {
    list.emptyArray();
    for (const Mood& m : moods)
      list.appendWith([&](json::Encoder& item) {
        putText(item, "id", m.id);
        putText(item, "title", m.title);
      });
  });
  e.encodeWith("opens", [&](json::Encoder& list) {
    list.emptyArray();
    for (const Open& o : opens)
      list.appendWith([&](json::Encoder& item) {
        item.encode("minutes", o.minutes);
        putText(item, "title", o.title);
        item.encode("last", o.last);
      });
  });
  e.encodeWith("copy", [&](json::Encoder& texts) {
    texts.emptyObject();
    for (const auto& [key, text] : copy) putText(texts, key, text);
  });
}

std::string TabPageRenderer::html(const blocking::Reach& reach, const blocking::TabPageLinks& links,
                                  const appcore::AppModel& model) {
  const Config config = VOSSA_FILE::configuration(reach, links, model);
  const auto encoded = json::encodeWith(json::DateStrategy::secondsSince2001, json::Formatting::compact,
                                        [&](json::Encoder& e) { config.toJSON(e); });
  // The template's fill writes every "<" of the configuration as "\u003c", so no name can close
  // the data element or open a comment inside it.
  TabPageTemplate::Values values{
      encoded ? *encoded : std::string("{}"),
      copy::Copy::TabPage::pageTitle(),
      VOSSA_FILE::languageCode(model.env().locale()),
      links.fonts,
      VOSSA_FILE::icon(),
      VOSSA_FILE::palette(true),
      VOSSA_FILE::palette(false),
  };
  return TabPageTemplate::fill(values);
}

}  // namespace vossa::features
