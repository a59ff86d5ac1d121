#pragma once
// The resources of a guided breath: its session script, the voice track in either voice, the
// tones track and the ambience loop, all in the breathing resource bundle
// "VossaBreathing_VossaBreathing.bundle" under "Sessions", with a subfolder per session language
// ("Sessions/es", "Sessions/de", "Sessions/ja") tried first.
//
// File names come only from the session key and the enumerations:
//   script    <variant name>.json            calm-3.json, calm-3-pause.json
//   voice     <variant name>-<voice>.m4a     calm-3-lower.m4a, calm-3-pause-higher.m4a
//   tones     <base name>-tones.m4a          calm-3-tones.m4a (never a variant)
//   ambience  ambience-<name>.caf            ambience-rain.caf; no file for `none`
// where the variant name is the key's base name ("calm-3") for `standard` and the base name with
// "-pause" for `pause`. No file name carries the word standard.
//
// A missing resource is an absent path. A script that is missing, unreadable or does not decode
// never reaches the caller: a pause script falls back to the plain one, and either ends in the
// built-in script, which settles for the whole length. Nothing is logged.
//
// Names: SessionLibrary is a namespace of the process's operations; SessionResources holds the
// same lookups over a given bundle folder and session language (what the namespace uses, with
// the process's values). voiceURL(for:voice:variant:) is voiceURL(key, voice, variant),
// tonesURL(for:) is tonesURL(key), ambienceURL(_:) is ambienceURL(ambience),
// script(for:variant:) is script(key, variant), sessionLanguage(for:) is sessionLanguage(code),
// baseName(_:variant:) is baseName(key, variant), resourceURL(_:extension:) is
// resourceURL(name, extension). URLs are file paths.

#include <VossaBreathing/SessionScript.h>

#include <DomainModel/Breathing.h>
#include <DomainModel/RawValue.h>
#include <Foundation/LanguagePreferences.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vossa::breathing {

// Which script and voice of a session: `standard` for an ordinary breath, `pause` for the breath
// over something blocked.
enum class SessionVariant { standard, pause };

// The lookups of one resource bundle in one session language.
class SessionResources {
 public:
  SessionResources(std::string bundle, std::optional<std::string> language);

  const std::string& bundle() const { return bundle_; }
  const std::optional<std::string>& language() const { return language_; }

  // "Sessions/<language>/<name>.<extension>" when there is a session language and that file
  // exists, else "Sessions/<name>.<extension>" when it exists, else nothing.
  std::optional<std::string> resourceURL(std::string_view name, std::string_view extension) const;
  // The variant's voice track; a pause variant without its own falls back to the plain one.
  std::optional<std::string> voiceURL(const domain::SessionKey& key, domain::Voice voice,
                                      SessionVariant variant) const;
  std::optional<std::string> tonesURL(const domain::SessionKey& key) const;
  // Nothing for `none`, without a lookup.
  std::optional<std::string> ambienceURL(domain::Ambience ambience) const;
  // The variant's script as its file has it (its own key included); for `pause` the plain script
  // when the pause script fails; else the built-in script. Never fails.
  SessionScript script(const domain::SessionKey& key, SessionVariant variant) const;

 private:
  std::optional<SessionScript> readScript(const std::string& name) const;

  std::string bundle_;
  std::optional<std::string> language_;
};

namespace SessionLibrary {

inline constexpr std::string_view bundleName = "VossaBreathing_VossaBreathing.bundle";

// The breathing resource bundle's folder, found once on first use (thread-safe) among
// resourceFolderCandidates(); the program stops when none has it.
const std::string& bundle();
// The first "<folder>/VossaBreathing_VossaBreathing.bundle" among the folders that is a folder;
// stops the program with "unable to find bundle named VossaBreathing_VossaBreathing" when none is.
std::string findBundle(const std::vector<std::string>& folders);

// The session language of this process, worked out once on first use (thread-safe):
// sessionLanguage(languageCode(LanguageEnvironment::fromProcess())).
const std::optional<std::string>& language();
// The language code an environment asks for: VOSSA_LANGUAGE whatever it holds when set, else the
// first of the user's preferences that names "en", "es", "es-419", "de" or "ja", else nothing.
std::optional<std::string> languageCode(const LanguageEnvironment& environment);
// The session language of a code: its part before the first "-" when that is exactly "es", "de"
// or "ja"; otherwise nothing ("es-419" gives "es"; "en", "ES", "" and French give nothing).
std::optional<std::string> sessionLanguage(const std::optional<std::string>& code);

// The key's base name ("calm-3") for `standard`; with "-pause" for `pause`.
std::string baseName(const domain::SessionKey& key, SessionVariant variant);
// The script a session falls back to: the key, its length in seconds, one settle marker lasting
// all of it, no captions, no variant.
SessionScript builtInScript(const domain::SessionKey& key);

// The lookups of SessionResources on bundle() in language(), made once; the operations below
// are its.
const SessionResources& resources();
std::optional<std::string> resourceURL(std::string_view name, std::string_view extension);
std::optional<std::string> voiceURL(const domain::SessionKey& key, domain::Voice voice, SessionVariant variant);
std::optional<std::string> tonesURL(const domain::SessionKey& key);
std::optional<std::string> ambienceURL(domain::Ambience ambience);
SessionScript script(const domain::SessionKey& key, SessionVariant variant);

}  // namespace SessionLibrary

}  // namespace vossa::breathing

template <>
struct vossa::domain::RawValues<vossa::breathing::SessionVariant> {
  static constexpr std::string_view typeName = "SessionVariant";
  static constexpr std::array<std::pair<vossa::breathing::SessionVariant, std::string_view>, 2> table{{
      {vossa::breathing::SessionVariant::standard, "standard"},
      {vossa::breathing::SessionVariant::pause, "pause"},
  }};
};
