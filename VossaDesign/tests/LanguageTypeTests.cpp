/*
 * Checks how a language code, a face name and a set of font files are chosen. The tests on values
 * run tables of cases through static functions. The tests on folders write small text files under
 * a temporary folder, call the function and look at what is on disk afterwards. One test instead
 * reads the real bundled fonts with the fc-scan program, so it needs that program installed and
 * the bundle's resources in place.
 */
#include <VossaDesign/LanguageType.h>

#include <Foundation/Bundle.h>
#include <Foundation/Files.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <support/TempFolder.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

using namespace vossa::design;
namespace fs = std::filesystem;

// The build links the bundle's resources next to the test program, whose bundle is its folder.
std::string bundleResources() { return vossa::resourceFolderCandidates().at(0); }

// A fresh folder for font files, removed afterwards.
class FontFolders : public testing::Test {
 protected:
  // Only joins strings and creates nothing, so it also serves for paths that are meant to be
  // missing.
  std::string path(const std::string& name) const { return root_ + "/" + name; }
  // Parent folders are made first, so a nested name needs no setup. Both calls return something
  // that tests false on success. A failed ASSERT leaves only this helper, and the test itself runs
  // on.
  void write(const std::string& name, const std::string& data) {
    ASSERT_FALSE(vossa::createDirectories(fs::path(path(name)).parent_path().string()));
    ASSERT_FALSE(vossa::writeFileAtomically(path(name), data));
  }
  std::string read(const std::string& name) const { return vossa::readFile(path(name)).value_or("<absent>"); }

  // Must be declared before root_, which is initialised from it: members are built in the order of
  // their declaration.
  vossa::testsupport::TempFolder temp_;
  const std::string root_ = temp_.path();
};

TEST(LanguageTypeTest, LanguageComesFromTheVariableThenThePreferencesThenEnglish) {
  struct Case {
    // The rows fill this by position: VOSSA_LANGUAGE first, the LANGUAGE list second, LC_ALL third
    // and LANG last.
    LanguageEnvironment environment;
    std::string expected;
  };
  // A list is walked until an entry fits: "fr:pt_BR:es_MX" passes over French and Portuguese and
  // gives es-419. Spanish of Mexico becomes es-419, while es_ES and a bare "es" stay es. With
  // LC_ALL set to "C" the answer is en although LANG says Japanese, so the search ends there. An
  // empty LANGUAGE counts as unset.
  const std::vector<Case> cases = {
      {{"ja", std::nullopt, std::nullopt, std::nullopt, "de_DE.UTF-8"}, "ja"},
      {{"fr", std::nullopt, std::nullopt, std::nullopt, "de_DE.UTF-8"}, "de"},  // outside the list: ignored
      {{"JA", std::nullopt, std::nullopt, std::nullopt, std::nullopt}, "en"},   // exact match only
      {{"es-419", "de", std::nullopt, std::nullopt, std::nullopt}, "es-419"},
      {{"en", "ja", std::nullopt, std::nullopt, std::nullopt}, "en"},
      {{std::nullopt, "de", std::nullopt, std::nullopt, "ja_JP.UTF-8"}, "de"},
      {{std::nullopt, "fr:pt_BR:es_MX", std::nullopt, std::nullopt, std::nullopt}, "es-419"},
      {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, "es_ES.UTF-8"}, "es"},
      {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, "es_MX.UTF-8"}, "es-419"},
      {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, "es"}, "es"},
      {{std::nullopt, "", "ja_JP.UTF-8", "de_DE", "es_ES"}, "ja"},  // LC_ALL wins over the others
      {{std::nullopt, std::nullopt, std::nullopt, "de_AT.UTF-8", "ja_JP"}, "de"},
      {{std::nullopt, std::nullopt, "C", std::nullopt, "ja_JP.UTF-8"}, "en"},  // the C locale names none
      {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, "POSIX"}, "en"},
      {{std::nullopt, "zh_CN:fr", std::nullopt, std::nullopt, "it_IT"}, "en"},
      {{}, "en"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LanguageType::languageFor(c.environment), c.expected)
        << "VOSSA_LANGUAGE=" << c.environment.vossaLanguage.value_or("-")
        << " LANGUAGE=" << c.environment.languageList.value_or("-") << " LANG=" << c.environment.lang.value_or("-");
  // Vectors compare element by element, so the order of the list is checked too. The parentheses
  // around the second vector keep the commas in its braces from being taken for macro arguments.
  EXPECT_EQ(std::vector<std::string_view>(LanguageType::languages().begin(), LanguageType::languages().end()),
            (std::vector<std::string_view>{"en", "es", "es-419", "de", "ja"}));
}

TEST(LanguageTypeTest, FaceNamesByWeight) {
  // Nine weights share four rounded faces and two mincho faces. The steps differ: the mincho turns
  // to W6 already at medium, where the rounded face still has a cut of its own, and from semibold
  // up both stay at their heaviest.
  const std::map<FontWeight, std::pair<std::string_view, std::string_view>> expected = {
      {FontWeight::ultraLight, {"RoundedMplus1c-Light", "HiraMinProN-W3"}},
      {FontWeight::thin, {"RoundedMplus1c-Light", "HiraMinProN-W3"}},
      {FontWeight::light, {"RoundedMplus1c-Light", "HiraMinProN-W3"}},
      {FontWeight::regular, {"RoundedMplus1c-Regular", "HiraMinProN-W3"}},
      {FontWeight::medium, {"RoundedMplus1c-Medium", "HiraMinProN-W6"}},
      {FontWeight::semibold, {"RoundedMplus1c-Bold", "HiraMinProN-W6"}},
      {FontWeight::bold, {"RoundedMplus1c-Bold", "HiraMinProN-W6"}},
      {FontWeight::heavy, {"RoundedMplus1c-Bold", "HiraMinProN-W6"}},
      {FontWeight::black, {"RoundedMplus1c-Bold", "HiraMinProN-W6"}},
  };
  for (const auto& [weight, names] : expected) {
    EXPECT_EQ(LanguageType::postScriptName(weight), names.first) << static_cast<int>(weight);
    EXPECT_EQ(LanguageType::minchoName(weight), names.second) << static_cast<int>(weight);
  }
}

// Runs fc-scan on a file and returns "postscript name|first family|fontconfig weight|variable".
std::string fcScan(const std::string& file) {
  // The format ends without a newline, so the caller can test the end of the text for "|False"
  // without trimming. The quotes keep a path with spaces together in the shell.
  const std::string command = "fc-scan --format '%{postscriptname}|%{family[0]}|%{weight}|%{variable}' '" + file + "'";
  std::string out;
  // If the pipe cannot be opened the result stays empty, and the caller's prefix check then fails.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// Only exact table entries convert: 80 gives 400, while 90 gives -1, which matches no CSS weight,
// so an in-between weight fails the comparison instead of being rounded.
int cssWeight(int fontconfigWeight) {
  static const std::map<int, int> table = {{0, 100}, {40, 200}, {50, 300}, {80, 400}, {100, 500}, {180, 600}, {200, 700}};
  auto it = table.find(fontconfigWeight);
  return it == table.end() ? -1 : it->second;
}

// The bundled Japanese files carry exactly the PostScript names, families and weights that the
// face table promises, and none of the bundled fonts is a variable font.
TEST(LanguageTypeTest, BundledFontFilesMatchTheFaceTable) {
  const std::string fonts = bundleResources() + "/Fonts";
  for (const FontFace& face : LanguageType::japaneseFaces()) {
    // File and face names share only the part after the dash: "RoundedMplus1c-Bold" yields "Bold"
    // and so "MPLUSRounded1c-Bold.ttf".
    const std::string weightName(face.postScriptName.substr(face.postScriptName.find('-') + 1));
    const std::string file = fonts + "/MPLUSRounded1c-" + weightName + ".ttf";
    ASSERT_TRUE(fs::exists(file)) << file;
    const std::string scanned = fcScan(file);
    std::string expectedPrefix = std::string(face.postScriptName) + "|" + std::string(face.family) + "|";
    ASSERT_TRUE(scanned.starts_with(expectedPrefix)) << scanned;
    const auto rest = scanned.substr(expectedPrefix.size());
    // stoi stops at the first character that is not a digit, so "80|False" reads as 80, which
    // becomes 400.
    EXPECT_EQ(cssWeight(std::stoi(rest)), face.weight) << scanned;
    EXPECT_TRUE(scanned.ends_with("|False")) << scanned;
  }
  // An exact count, so a further file that matches the face naming would fail here even though the
  // loop above never looks at it.
  EXPECT_EQ(LanguageType::fontFiles(fonts).size(), 4u);

  // Counted because the loop would pass without checking anything if the folder were empty.
  int systemFaces = 0;
  for (const auto& entry : fs::directory_iterator(bundleResources() + "/SystemFonts")) {
    const std::string scanned = fcScan(entry.path().string());
    // The bars on both sides demand the whole family name; "Nunito Sans" would not match.
    const bool known = scanned.find("|Nunito|") != std::string::npos || scanned.find("|Newsreader|") != std::string::npos;
    EXPECT_TRUE(known) << scanned;
    EXPECT_TRUE(scanned.ends_with("|False")) << scanned;
    ++systemFaces;
  }
  EXPECT_GE(systemFaces, 9);
}

TEST_F(FontFolders, OnlyFilesNamedLikeTheJapaneseFacesAreListed) {
  // The contents are single letters, so the listing can only go by name. Letter case counts in the
  // prefix and in the extension, and ".ttf" has to come last, which leaves one of the five.
  write("in/MPLUSRounded1c-Regular.ttf", "r");
  write("in/MPLUSRounded1c-Bold.TTF", "b");
  write("in/Other-Regular.ttf", "o");
  write("in/MPLUSRounded1c-Light.ttf.part", "p");
  write("in/mplusrounded1c-Medium.ttf", "m");
  const auto files = LanguageType::fontFiles(path("in"));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(fs::path(files[0]).filename(), "MPLUSRounded1c-Regular.ttf");

  EXPECT_TRUE(LanguageType::fontFiles(std::nullopt).empty());
  EXPECT_TRUE(LanguageType::fontFiles(path("missing")).empty());
  // A path that is a file, not a folder, gives an empty list as well.
  EXPECT_TRUE(LanguageType::fontFiles(path("in/Other-Regular.ttf")).empty());
  // Registering such folders does nothing and does not fail.
  LanguageType::registerFonts(std::nullopt);
  // No expectation follows these calls; only a crash or an exception would fail them.
  LanguageType::registerFonts(path("missing"));
  LanguageType::registerFonts(path("in"));  // a damaged font file is passed over
}

TEST_F(FontFolders, SharingCopiesOnlyWhatDiffersInSize) {
  write("app/MPLUSRounded1c-Regular.ttf", "regular face");
  write("app/MPLUSRounded1c-Bold.ttf", "bold face!");
  write("app/Notes.txt", "not a font");
  // None of these folders exists yet, so sharing has to create the whole chain.
  const std::string shared = path("group/deeper/Fonts");

  LanguageType::shareFonts(path("app"), shared);
  EXPECT_EQ(read("group/deeper/Fonts/MPLUSRounded1c-Regular.ttf"), "regular face");
  EXPECT_EQ(read("group/deeper/Fonts/MPLUSRounded1c-Bold.ttf"), "bold face!");
  EXPECT_FALSE(fs::exists(path("group/deeper/Fonts/Notes.txt")));

  // Same sizes: nothing is copied again (a same-sized edit survives).
  write("group/deeper/Fonts/MPLUSRounded1c-Regular.ttf", "REGULAR FACE");
  // Both texts are 12 bytes long, so the comparison by size sees no difference and the capitals
  // stay.
  LanguageType::shareFonts(path("app"), shared);
  EXPECT_EQ(read("group/deeper/Fonts/MPLUSRounded1c-Regular.ttf"), "REGULAR FACE");

  // A truncated copy is replaced.
  fs::resize_file(path("group/deeper/Fonts/MPLUSRounded1c-Bold.ttf"), 3);
  // Now 3 bytes stand against 10 in the source, which triggers a new copy.
  LanguageType::shareFonts(path("app"), shared);
  EXPECT_EQ(read("group/deeper/Fonts/MPLUSRounded1c-Bold.ttf"), "bold face!");
  // The mask keeps only the read, write and execute bits. The replaced file must end up writable
  // by its owner and readable by everyone.
  EXPECT_EQ(fs::status(path("group/deeper/Fonts/MPLUSRounded1c-Bold.ttf")).permissions() & fs::perms::all,
            fs::perms(0644));
}

TEST_F(FontFolders, SharingPassesOverWhatCannotBeRead) {
  // A source that cannot be read (a dangling link) with no destination: both sizes are -1.
  fs::create_directories(path("app"));
  fs::create_symlink(path("nowhere.ttf"), path("app/MPLUSRounded1c-Light.ttf"));
  // A readable face beside the broken link shows that one failure does not stop the rest.
  write("app/MPLUSRounded1c-Medium.ttf", "medium");
  LanguageType::shareFonts(path("app"), path("shared"));
  // symlink_status looks at the link itself. A plain exists() follows it and would also say false
  // for a copied dangling link, hiding the mistake.
  EXPECT_FALSE(fs::exists(fs::symlink_status(path("shared/MPLUSRounded1c-Light.ttf"))));
  EXPECT_EQ(read("shared/MPLUSRounded1c-Medium.ttf"), "medium");

  // No source folder, or a destination that cannot be made: nothing happens.
  LanguageType::shareFonts(std::nullopt, path("shared2"));
  // is_empty throws for a missing path, so this also requires that the destination was made
  // although there was no source.
  EXPECT_TRUE(fs::is_empty(path("shared2")));
  write("file", "x");
  // A regular file stands where the parent folder would have to be, so the destination cannot be
  // created.
  LanguageType::shareFonts(path("app"), path("file/Fonts"));
  EXPECT_EQ(read("file"), "x");
}

TEST(LanguageTypeTest, SharedContainerFontsFolderLiesInTheAppGroupContainer) {
  EXPECT_EQ(LanguageType::sharedContainerFontsFolder(),
            vossa::applicationSupportDirectory() + "/Q3R7HX5K8N.app.vossa.Vossa/Fonts");
}

TEST_F(FontFolders, DesignResourceBundleIsTheFirstCandidateHoldingIt) {
  fs::create_directories(path("b/VossaDesign_VossaDesign.bundle"));
  fs::create_directories(path("c/VossaDesign_VossaDesign.bundle"));
  const std::vector<std::string> folders{"", path("a"), path("b"), path("c")};
  // Both b and c hold the bundle, so the order of the candidates decides; a was never created and
  // is passed over.
  EXPECT_EQ(findDesignResourceBundle(folders), path("b/VossaDesign_VossaDesign.bundle"));
  EXPECT_EQ(findDesignResourceBundle(std::vector<std::string>{path("a")}), std::nullopt);
}
