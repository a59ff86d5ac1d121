/*
 * Finds a session's files in the resource bundle: voices, tones, ambience loops and scripts. A
 * SessionResources holds a bundle folder and an optional language; its lookups build a file name
 * and pass it to resourceURL(), which prefers the language's folder. The free functions at the end
 * forward to one shared instance, made on first use from the process's environment. A recording
 * that is not there gives nullopt, while a script lookup ends in a built-in script.
 */
#include <VossaBreathing/SessionLibrary.h>

#include <Foundation/Bundle.h>
#include <Foundation/Fatal.h>
#include <Foundation/Files.h>
#include <Foundation/JSON.h>

#include <filesystem>
#include <system_error>

namespace vossa::breathing {

namespace {
namespace VOSSA_FILE {

// The error_code overload makes a path that is missing or cannot be examined read as false instead
// of throwing.
bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace VOSSA_FILE
}  // namespace

SessionResources::SessionResources(std::string bundle, std::optional<std::string> language)
    : bundle_(std::move(bundle)), language_(std::move(language)) {}

// With language es, Sessions/es/ is tried before Sessions/. The choice is made file by file, so a
// translation may cover only some of the files.
std::optional<std::string> SessionResources::resourceURL(std::string_view name, std::string_view extension) const {
  const std::string file = std::string(name) + "." + std::string(extension);
  const std::string sessions = joinPath(bundle_, "Sessions");
  if (language_) {
    std::string path = joinPath(joinPath(sessions, *language_), file);
    if (VOSSA_FILE::isRegularFile(path)) return path;
  }
  std::string path = joinPath(sessions, file);
  if (VOSSA_FILE::isRegularFile(path)) return path;
  return std::nullopt;
}

std::optional<std::string> SessionResources::voiceURL(const domain::SessionKey& key, domain::Voice voice,
                                                      SessionVariant variant) const {
  const auto named = [&](std::string name) {
    name.append("-").append(domain::rawValue(voice));
    return resourceURL(name, "m4a");
  };
  // For the pause variant the order is the pause take in the language's folder, the pause take in
  // the common folder, then the same two places for the plain take. A common pause take therefore
  // wins over a translated plain one.
  if (auto url = named(SessionLibrary::baseName(key, variant))) return url;
  if (variant == SessionVariant::pause) return named(key.fileStem());
  return std::nullopt;
}

std::optional<std::string> SessionResources::tonesURL(const domain::SessionKey& key) const {
  return resourceURL(key.fileStem() + "-tones", "m4a");
}

std::optional<std::string> SessionResources::ambienceURL(domain::Ambience ambience) const {
  if (ambience == domain::Ambience::none) return std::nullopt;
  return resourceURL("ambience-" + std::string(domain::rawValue(ambience)), "caf");
}

// A file that is found but cannot be read or decoded counts as absent, so script() goes on to its
// next choice.
std::optional<SessionScript> SessionResources::readScript(const std::string& name) const {
  const auto url = resourceURL(name, "json");
  if (!url) return std::nullopt;
  const auto bytes = readFile(*url);
  if (!bytes) return std::nullopt;
  auto script = json::decode<SessionScript>(*bytes, json::DateStrategy::secondsSince2001);
  if (!script) return std::nullopt;
  return std::move(*script);
}

SessionScript SessionResources::script(const domain::SessionKey& key, SessionVariant variant) const {
  if (auto script = readScript(SessionLibrary::baseName(key, variant))) return std::move(*script);
  if (variant == SessionVariant::pause)
    if (auto script = readScript(key.fileStem())) return std::move(*script);
  return SessionLibrary::builtInScript(key);
}

namespace SessionLibrary {

std::string findBundle(const std::vector<std::string>& folders) {
  if (auto found = findResourceBundle(bundleName, folders)) return *found;
  fatal("unable to find bundle named VossaBreathing_VossaBreathing");
}

const std::string& bundle() {
  // Looked up once per process; without a bundle findBundle() ends in fatal().
  static const std::string folder = findBundle(resourceFolderCandidates());
  return folder;
}

std::optional<std::string> languageCode(const LanguageEnvironment& environment) {
  // An explicit override is returned as it stands, without being matched to the list below.
  if (environment.vossaLanguage) return environment.vossaLanguage;
  static const std::vector<std::string> localisations = {"en", "es", "es-419", "de", "ja"};
  for (const auto& preference : environment.preferences())
    if (auto code = bundleLanguageFor(preference, localisations)) return code;
  return std::nullopt;
}

std::optional<std::string> sessionLanguage(const std::optional<std::string>& code) {
  if (!code) return std::nullopt;
  // The first non-empty piece between dashes.
  std::string_view rest = *code;
  while (rest.starts_with('-')) rest.remove_prefix(1);
  // "es-419" gives es and "-de-AT" gives de. "en", an empty code or another language gives
  // nullopt, which leaves only the common folder to search.
  const std::string_view first = rest.substr(0, rest.find('-'));
  if (first == "es" || first == "de" || first == "ja") return std::string(first);
  return std::nullopt;
}

const std::optional<std::string>& language() {
  static const std::optional<std::string> value = sessionLanguage(languageCode(LanguageEnvironment::fromProcess()));
  return value;
}

std::string baseName(const domain::SessionKey& key, SessionVariant variant) {
  return variant == SessionVariant::pause ? key.fileStem() + "-pause" : key.fileStem();
}

SessionScript builtInScript(const domain::SessionKey& key) {
  // One settle marker covers the whole length, so locate() stays at index 0 and its progress runs
  // from 0 to 1 over the session.
  const double duration = domain::seconds(key.length);
  PhaseMarker settle{0, BreathPhase::settle};
  settle.d = duration;
  return SessionScript(key, duration, {settle}, {});
}

const SessionResources& resources() {
  // Bundle and language are fixed at the first call; a later change of the environment does not
  // reach this instance.
  static const SessionResources process(bundle(), language());
  return process;
}

std::optional<std::string> resourceURL(std::string_view name, std::string_view extension) {
  return resources().resourceURL(name, extension);
}
std::optional<std::string> voiceURL(const domain::SessionKey& key, domain::Voice voice, SessionVariant variant) {
  return resources().voiceURL(key, voice, variant);
}
std::optional<std::string> tonesURL(const domain::SessionKey& key) { return resources().tonesURL(key); }
std::optional<std::string> ambienceURL(domain::Ambience ambience) {
  return resources().ambienceURL(ambience);
}
SessionScript script(const domain::SessionKey& key, SessionVariant variant) {
  return resources().script(key, variant);
}

}  // namespace SessionLibrary

}  // namespace vossa::breathing
