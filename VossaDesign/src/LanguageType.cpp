/*
 * Chooses the app's language, maps font weights to the faces that serve them, and registers font
 * files with Qt. The language is settled once per process and decides whether the bundled Japanese
 * faces are used and copied to the shared container. Registration goes through one mutex-guarded
 * set of paths and needs a QGuiApplication, so it has to follow the application's creation. Face
 * checks ask Qt's font database, so they succeed only once the matching fonts are there.
 */
#include <VossaDesign/LanguageType.h>

#include <Foundation/Bundle.h>
#include <Foundation/Fatal.h>
#include <Foundation/Files.h>

#include <VossaIdentity.h>

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QString>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>
#include <system_error>

namespace vossa::design {
namespace {
namespace VOSSA_FILE {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 5> knownLanguages{"en", "es", "es-419", "de", "ja"};

// Each family must be spelled as Qt reports it, because canLoadFace compares it with the
// database's families and with the font Qt resolves.
constexpr std::array<FontFace, 4> japaneseRoundedFaces{{
    {"RoundedMplus1c-Light", "Rounded Mplus 1c", 300},
    {"RoundedMplus1c-Regular", "Rounded Mplus 1c", 400},
    {"RoundedMplus1c-Medium", "Rounded Mplus 1c", 500},
    // The bold file names its own family.
    {"RoundedMplus1c-Bold", "Rounded Mplus 1c Bold", 700},
}};

// The mincho names stand for the one IPAex mincho face; the heavier one is emboldened by Qt.
constexpr std::array<FontFace, 2> minchoFaces{{
    {"HiraMinProN-W3", "IPAexMincho", 400},
    {"HiraMinProN-W6", "IPAexMincho", 600},
}};

constexpr std::string_view fontFilePrefix = "MPLUSRounded1c-";
constexpr std::string_view fontFileSuffix = ".ttf";

// The size from the file's attributes (the entry itself, not a link's target); -1 when it cannot
// be read or is not a regular file.
long long attributeSize(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

// The cast also gives null when no application exists yet, so callers then do nothing instead of
// touching the font database.
bool hasGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Files registered by this process, so that a second registration of the same file adds nothing.
std::mutex registeredMutex;
std::set<std::string>& registeredFiles() {
  static std::set<std::string> files;
  return files;
}

// Registers one file; false when Qt refuses it or it was registered before.
bool registerFontFile(const std::string& path) {
  {
    std::lock_guard lock(registeredMutex);
    if (registeredFiles().count(path)) return false;
  }
  if (QFontDatabase::addApplicationFont(QString::fromStdString(path)) < 0) return false;
  std::lock_guard lock(registeredMutex);
  registeredFiles().insert(path);
  return true;
}

}  // namespace VOSSA_FILE
}  // namespace

int qtWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight: return 100;
    case FontWeight::thin: return 200;
    case FontWeight::light: return 300;
    case FontWeight::regular: return 400;
    case FontWeight::medium: return 500;
    case FontWeight::semibold: return 600;
    case FontWeight::bold: return 700;
    case FontWeight::heavy: return 800;
    case FontWeight::black: return 900;
  }
  // Reached only by a value outside the enumerators, which is treated as regular.
  return 400;
}

namespace LanguageType {

std::span<const std::string_view> languages() { return VOSSA_FILE::knownLanguages; }

// An explicit language counts only when it equals a known one exactly: "de" is taken, but "de-AT"
// is ignored and the preferences decide. These are tried in order, the first that
// bundleLanguageFor can match wins, and English is the fallback.
std::string languageFor(const LanguageEnvironment& environment) {
  using namespace VOSSA_FILE;
  if (environment.vossaLanguage) {
    for (std::string_view known : knownLanguages)
      if (known == *environment.vossaLanguage) return std::string(known);
  }
  static const std::vector<std::string> known(knownLanguages.begin(), knownLanguages.end());
  for (const std::string& preference : environment.preferences())
    if (auto language = bundleLanguageFor(preference, known)) return *language;
  return "en";
}

// The first call fixes the answer for the life of the process; a later change of the environment
// is not seen. The same holds for isJapanese.
const std::string& language() {
  static const std::string value = languageFor(LanguageEnvironment::fromProcess());
  return value;
}

bool isJapanese() {
  static const bool value = language() == "ja";
  return value;
}

// The face is looked up on each call and not cached, so the answer can turn from false to true
// once the fonts are registered.
bool usesBundledJapaneseFace() { return isJapanese() && canLoadFace(postScriptName(FontWeight::regular)); }

// Nine weights share four faces, so some get a near one: semibold, 600 in qtWeight, is served by
// the bold face of 700, and thin by the light face of 300.
std::string_view postScriptName(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight:
    case FontWeight::thin:
    case FontWeight::light: return "RoundedMplus1c-Light";
    case FontWeight::medium: return "RoundedMplus1c-Medium";
    case FontWeight::semibold:
    case FontWeight::bold:
    case FontWeight::heavy:
    case FontWeight::black: return "RoundedMplus1c-Bold";
    case FontWeight::regular: break;
  }
  return "RoundedMplus1c-Regular";
}

std::string_view minchoName(FontWeight weight) {
  // The comparison follows the order of FontWeight's values, so reordering that enum would change
  // which face is chosen.
  return weight < FontWeight::medium ? "HiraMinProN-W3" : "HiraMinProN-W6";
}

std::span<const FontFace> japaneseFaces() { return VOSSA_FILE::japaneseRoundedFaces; }

std::optional<FontFace> face(std::string_view name) {
  for (const auto& f : VOSSA_FILE::japaneseRoundedFaces)
    if (f.postScriptName == name) return f;
  for (const auto& f : VOSSA_FILE::minchoFaces)
    if (f.postScriptName == name) return f;
  return std::nullopt;
}

// The name is a PostScript name from the tables above: "HiraMinProN-W3" asks for the family
// IPAexMincho at weight 400. An unknown name gives false.
bool canLoadFace(std::string_view name) {
  if (!VOSSA_FILE::hasGuiApplication()) return false;
  const auto f = face(name);
  if (!f) return false;
  const QString family = QString::fromUtf8(f->family.data(), static_cast<qsizetype>(f->family.size()));
  if (!QFontDatabase::families().contains(family)) return false;
  QFont font(family);
  font.setPixelSize(12);
  font.setWeight(static_cast<QFont::Weight>(f->weight));
  // Qt silently substitutes another font when it cannot supply the one asked for, so the family it
  // really resolved is compared with the one requested.
  return QFontInfo(font).family() == family;
}

std::vector<std::string> fontFiles(const std::optional<std::string>& folder) {
  namespace fs = VOSSA_FILE::fs;
  std::vector<std::string> out;
  if (!folder) return out;
  std::error_code ec;
  // The error_code forms keep a missing or unreadable folder from throwing: the loop ends and the
  // files found so far are returned, in whatever order the file system lists them.
  for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(VOSSA_FILE::fontFilePrefix) && name.ends_with(VOSSA_FILE::fontFileSuffix))
      out.push_back(it->path().string());
  }
  return out;
}

void registerFonts(const std::optional<std::string>& folder) {
  if (!VOSSA_FILE::hasGuiApplication()) return;
  for (const auto& file : fontFiles(folder)) VOSSA_FILE::registerFontFile(file);
}

void shareFonts(const std::optional<std::string>& from, const std::string& to) {
  using VOSSA_FILE::attributeSize;
  (void)createDirectories(to, 0700);
  for (const auto& source : fontFiles(from)) {
    const std::string destination = joinPath(to, VOSSA_FILE::fs::path(source).filename().string());
    // Equal sizes count as already shared, so later launches leave the copy in place; the contents
    // are not compared.
    if (attributeSize(destination) == attributeSize(source)) continue;
    std::error_code ec;
    VOSSA_FILE::fs::remove(destination, ec);
    // Written whole under a temporary name and renamed into place, so that the widget host never
    // registers half a font.
    if (auto data = readFile(source)) (void)writeFileAtomically(destination, *data, 0644);
  }
}

// An empty result can be passed straight on: fontFiles returns no files for it, so registering and
// sharing both do nothing.
std::optional<std::string> bundleFontsFolder() {
  const auto places = bundlePlacesOf(executablePath());
  if (places.resources.empty()) return std::nullopt;
  return joinPath(places.resources, "Fonts");
}

std::string sharedContainerFontsFolder() {
  return joinPath(joinPath(applicationSupportDirectory(), identity::appGroup), "Fonts");
}

// Registration comes from the bundle's own folder; the shared copy is made only when the process
// language is Japanese.
void registerApplicationFonts() {
  const auto folder = bundleFontsFolder();
  registerFonts(folder);
  if (isJapanese()) shareFonts(folder, sharedContainerFontsFolder());
}

}  // namespace LanguageType

int registerSystemFonts() {
  using namespace VOSSA_FILE;
  if (!hasGuiApplication()) return 0;
  for (const auto& resources : resourceFolderCandidates()) {
    const std::string folder = joinPath(resources, "SystemFonts");
    // The first candidate that has a SystemFonts folder is the only one used, even if no file in
    // it can be registered.
    if (!isDirectory(folder)) continue;
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".ttf") files.push_back(it->path().string());
    // Directory order is unspecified, so sorting gives the same order of registration on each run.
    std::sort(files.begin(), files.end());
    int registered = 0;
    // Only files newly added are counted, so calling again after all were registered returns 0.
    for (const auto& file : files)
      if (registerFontFile(file)) ++registered;
    return registered;
  }
  return 0;
}

std::optional<std::string> findDesignResourceBundle(std::span<const std::string> folders) {
  return findResourceBundle("VossaDesign_VossaDesign.bundle", std::vector<std::string>(folders.begin(), folders.end()));
}

// Searched for on the first call and cached from then on. A missing bundle ends in fatal, whereas
// findDesignResourceBundle leaves that case to its caller.
const std::string& designResourceBundle() {
  static const std::string bundle = [] {
    if (auto found = findResourceBundle("VossaDesign_VossaDesign.bundle", vossa::resourceFolderCandidates()))
      return *found;
    fatal("unable to find bundle named VossaDesign_VossaDesign");
  }();
  return bundle;
}

}  // namespace vossa::design
