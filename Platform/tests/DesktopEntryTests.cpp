/*
 * Checks how desktop entries are parsed, read and written, using literal texts and fixture files.
 * The parsing tests pass text through parsed() and query the entry; the reading test puts files in
 * a temporary EntryFolders and expects either an entry or a given Refusal. Exec values are tested
 * both ways: execArguments splits a value into an argv, and execValue builds a value that must
 * split back into the same argv. Two layers of escaping meet here, string escapes in the file and
 * quoting within Exec, so a literal shows either a file's text or the value left once the string
 * escapes are undone.
 */
#include <Platform/DesktopEntry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "EntryFolders.h"

namespace vossa::platform {
namespace {
namespace VOSSA_FILE {

using testing::EntryFolders;
using Argv = std::vector<std::string>;

// Falls back to a minimal entry when the text is refused, so the test records the failure and goes
// on instead of dereferencing an empty result.
DesktopEntry parsed(std::string_view text) {
  auto entry = DesktopEntry::parse(text, "/fixture/app.desktop");
  EXPECT_TRUE(entry.has_value());
  return entry ? *entry : *DesktopEntry::parse("[Desktop Entry]\n");
}

TEST(DesktopEntry, ReadsOnlyTheDesktopEntryGroupWithValuesUnescaped) {
  // The group header ends in \r\n and Type has spaces around its equals sign; neither may keep the
  // entry from being recognised as an application.
  const auto entry = parsed(
      "# a comment\n"
      "[Desktop Entry]\r\n"
      "Type = Application\n"
      "Name=First\n"
      "Name=Second\n"
      "Comment=\\sLead\\tTab\\nLine\\\\Back\\qKept \n"
      "Categories=Game;;Board\\;Game;\n"
      "Terminal=True\n"
      "NoDisplay=true\n"
      "not a key line\n"
      "[Desktop Action new]\n"
      "Exec=other\n"
      "[Desktop Entry]\n"
      "Icon=from-a-second-group\n");
  EXPECT_TRUE(entry.isApplication());
  EXPECT_EQ(entry.string("Name"), "First");  // a repeated key: the first holds
  // \s gives a space, \t a tab and \n a line break, while \q is no known escape and keeps its
  // backslash. The space before the line's end survives as well.
  EXPECT_EQ(entry.string("Comment"), " Lead\tTab\nLine\\Back\\qKept ");
  EXPECT_EQ(entry.rawValue("Comment"), "\\sLead\\tTab\\nLine\\\\Back\\qKept ");
  // The doubled semicolon leaves an empty item, which is dropped, and \; is a semicolon inside an
  // item, so five semicolons yield just two strings.
  EXPECT_EQ(entry.strings("Categories"), (Argv{"Game", "Board;Game"}));
  EXPECT_FALSE(entry.boolean("Terminal"));  // only "true" is true
  EXPECT_TRUE(entry.boolean("NoDisplay"));
  EXPECT_EQ(entry.string("Exec"), std::nullopt);  // another group's key
  EXPECT_EQ(entry.string("Icon"), std::nullopt);  // a repeated group is not the entry
}

TEST(DesktopEntry, LocalisedKeysFollowTheMessagesLocale) {
  const auto entry = parsed(
      "[Desktop Entry]\n"
      "Name=Editor\n"
      "Name[de]=Bearbeiter\n"
      "Name[de_CH]=Bearbeiter (Schweiz)\n"
      "Name[sr]=Uredjivac\n"
      "Name[sr@latin]=Uređivač\n"
      "Name[sr_RS@latin]=Uređivač (Srbija)\n"
      "Name[pt_BR]=\n");
  // The most specific key wins and the encoding after the dot is ignored. sr_ME@latin has no key
  // of its own and takes sr@latin ahead of plain sr; sr_RS has no modifier, so it passes over both
  // @latin keys and gets Uredjivac. de-CH shows that a hyphen works like an underscore.
  const struct {
    const char* locale;
    const char* name;
  } cases[] = {
      {"de_DE.UTF-8", "Bearbeiter"},
      {"de", "Bearbeiter"},
      {"de_CH", "Bearbeiter (Schweiz)"},
      {"de-CH", "Bearbeiter (Schweiz)"},
      {"sr_ME@latin", "Uređivač"},
      {"sr_RS.UTF-8@latin", "Uređivač (Srbija)"},
      {"sr_RS", "Uredjivac"},
      {"pt_BR", ""},  // present, though empty: callers decide what an empty name means
      {"fr_FR", "Editor"},
      {"C", "Editor"},
      {"", "Editor"},
  };
  for (const auto& c : cases) EXPECT_EQ(entry.localizedString("Name", c.locale), c.name) << c.locale;
}

TEST(DesktopEntry, RefusesWhatIsNotAnEntryWithoutBlocking) {
  EntryFolders folders;
  const std::string group = "[Desktop Entry]\nName=x\nComment=";
  // Pads Comment so that the whole text is exactly size bytes; the 1 taken off leaves room for the
  // closing line break.
  auto padded = [&](std::size_t size) { return group + std::string(size - group.size() - 1, 'a') + "\n"; };
  const std::string fifo = folders.path("fifo.desktop");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // No refusal means the file must be read. A file of exactly maxSize bytes passes and one byte
  // more fails, so the limit is inclusive.
  const struct {
    std::string path;
    std::optional<DesktopEntry::Refusal> refusal;
  } cases[] = {
      {folders.write("exact.desktop", padded(DesktopEntry::maxSize)), std::nullopt},
      {folders.write("large.desktop", padded(DesktopEntry::maxSize + 1)), DesktopEntry::Refusal::tooLarge},
      {folders.write("latin1.desktop", "[Desktop Entry]\nName=Caf\xE9\n"), DesktopEntry::Refusal::invalidUTF8},
      {folders.write("nogroup.desktop", "[Desktop Action new]\nName=x\n"), DesktopEntry::Refusal::noDesktopEntryGroup},
      {folders.write("empty.desktop", ""), DesktopEntry::Refusal::noDesktopEntryGroup},
      {folders.path("missing.desktop"), DesktopEntry::Refusal::unreadable},
      {folders.root(), DesktopEntry::Refusal::unreadable},
      {fifo, DesktopEntry::Refusal::unreadable},  // nobody writes to it: a blocking open would hang here
  };
  for (const auto& c : cases) {
    auto entry = DesktopEntry::read(c.path);
    if (c.refusal) {
      ASSERT_FALSE(entry.has_value()) << c.path;
      EXPECT_EQ(entry.error(), *c.refusal) << c.path;
    } else {
      ASSERT_TRUE(entry.has_value()) << c.path;
      EXPECT_EQ(entry->path(), c.path);
      EXPECT_EQ(entry->string("Name"), "x");
    }
  }
  // The size limit holds in parse too, not just for files.
  EXPECT_FALSE(DesktopEntry::parse(padded(DesktopEntry::maxSize + 1)).has_value());
}

TEST(DesktopEntry, ExecArgumentsFollowTheQuotingAndFieldCodeRules) {
  // In order, what %i, %c and %k expand to in the cases below.
  const ExecFields fields{"editor-icon", "Editor", "/usr/share/applications/editor.desktop"};
  // No files or addresses are passed, so their codes expand to nothing: a bare %u leaves no
  // argument, while --file=%f keeps the rest of its word. %i turns into two arguments, --icon and
  // the icon. A pair of double quotes gives an empty argument, but single quotes are ordinary
  // characters, so their text still splits at the space.
  const struct {
    const char* exec;
    Argv argv;
  } cases[] = {
      {R"("/opt/My \"Apps\"/a\\b\$c\`d" --new)", {R"(/opt/My "Apps"/a\b$c`d)", "--new"}},
      {R"(app %%u "100%%" %%)", {"app", "%u", "100%", "%"}},
      {"app %u", {"app"}},
      {"app %F --new %U", {"app", "--new"}},
      {"app --file=%f", {"app", "--file="}},
      {"app %d %D %n %N %v %m", {"app"}},
      {R"(app "" 'single quoted')", {"app", "", "'single", "quoted'"}},
      {"  app \t  two   spaces ", {"app", "two", "spaces"}},
      {"app %i", {"app", "--icon", "editor-icon"}},
      {"app --title=%c %k", {"app", "--title=Editor", "/usr/share/applications/editor.desktop"}},
      {R"("unknown \q escape")", {R"(unknown \q escape)"}},
  };
  for (const auto& c : cases) {
    auto argv = execArguments(c.exec, fields);
    ASSERT_TRUE(argv.has_value()) << c.exec << ": " << argv.error();
    EXPECT_EQ(*argv, c.argv) << c.exec;
  }
  EXPECT_EQ(*execArguments("app %i %c", {}), Argv{"app"});  // no icon, no name: no arguments

  // Refused are an open quote, an unknown code, a lone % at the end, %i joined to other text, and
  // values that leave no program to run: %u alone expands to nothing, just like the empty string.
  const char* refused[] = {R"(app "unterminated)", "app %z", "app %", "app x%i", "app %ix", "%u", ""};
  for (const auto* exec : refused) EXPECT_FALSE(execArguments(exec, fields).has_value()) << exec;
}

TEST(DesktopEntry, CommandLineUndoesTheStringEscapesBeforeTheQuoting) {
  // In the file a backslash inside quotes is written four times: once for the string value, once
  // for the quoting.
  const auto entry = parsed(
      "[Desktop Entry]\n"
      "Name=Editor\n"
      "Name[de]=Bearbeiter\n"
      "Exec=\"/opt/back\\\\\\\\slash\" --title %c %u\n");
  // The literal has eight backslashes, so the file has four, the string value two and the argument
  // one. The %c follows the locale given here: de_DE has no name of its own and falls to Name[de].
  auto argv = entry.commandLine("de_DE");
  ASSERT_TRUE(argv.has_value()) << argv.error();
  EXPECT_EQ(*argv, (Argv{"/opt/back\\slash", "--title", "Bearbeiter"}));
  EXPECT_FALSE(parsed("[Desktop Entry]\nName=x\n").commandLine("C").has_value());
}

TEST(DesktopEntry, QuotingRoundTripsAwkwardPaths) {
  const std::vector<std::string> paths = {
      "/usr/bin/plain",
      "/opt/My Apps/app",
      R"(/opt/it's "quoted"/app)",
      R"(/opt/back\slash/app)",
      "/opt/$HOME/app",
      "/opt/`date`/app",
      "/opt/100%/app %u",
      "/opt/semi;colon & pipe | (group) #hash ~tilde <in >out *?",
      "/opt/Écrits/日本語",
      "",
  };
  for (const auto& path : paths) {
    // The last argument must be written as %%, since a lone % at the end of a value is refused
    // when it is read back.
    const Argv argv{path, "--flag", "%"};
    auto value = execValue(argv);
    ASSERT_TRUE(value.has_value()) << path << ": " << value.error();
    auto back = execArguments(*value);
    ASSERT_TRUE(back.has_value()) << *value << ": " << back.error();
    EXPECT_EQ(*back, argv) << *value;

    // Through a whole entry file, as the application writes its own.
    auto entry = DesktopEntry::parse("[Desktop Entry]\nExec=" + escapeString(*value) + "\n");
    ASSERT_TRUE(entry.has_value());
    // An empty argv stands in for a refused command line, so a failure shows up as a mismatch that
    // prints the value.
    EXPECT_EQ(entry->commandLine("C").value_or(Argv{}), argv) << *value;
  }
  // The written form other launchers read.
  EXPECT_EQ(*execValue({"/opt/My Apps/a\"b\\c$d`e", "100%"}), R"("/opt/My Apps/a\"b\\c\$d\`e" 100%%)");
  // Without the quotes an empty argument would leave no trace in the line.
  EXPECT_EQ(*execValue({"/usr/bin/app", ""}), R"(/usr/bin/app "")");
}

TEST(DesktopEntry, QuotingRefusesWhatCannotBeOneLineOfText) {
  // The empty argv names no program; the others hold a control character or a byte that is not
  // valid UTF-8. The length 5 keeps the NUL and the x after it, which a plain C string would cut
  // off.
  const Argv refused[] = {
      {},
      {"/opt/new\nline"},
      {"/opt/tab\there"},
      {"/opt/app", std::string("nul\0x", 5)},
      {"/opt/bell\x07"},
      {"/opt/delete\x7f"},
      {"/opt/latin1-caf\xE9"},
  };
  for (const auto& argv : refused) EXPECT_FALSE(execValue(argv).has_value()) << (argv.empty() ? "" : argv.back());
}

TEST(DesktopEntry, StringEscapesRoundTrip) {
  // A leading space must be escaped because spaces after the equals sign are dropped, and the
  // backslash of a literal \s must be doubled or it would come back as a space.
  const std::string values[] = {" leading space", "a\\b", "two\nlines\ttab\rreturn", "\\s literally", "trailing "};
  for (const auto& value : values) {
    auto entry = DesktopEntry::parse("[Desktop Entry]\nComment = " + escapeString(value) + "\n");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->string("Comment"), value);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::platform
