/*
 * Reads desktop entry files and converts between their text and usable values. A file is read with
 * a size cap, checked as UTF-8 and parsed into a map of raw values from its [Desktop Entry] group;
 * escapes stay in place there until an accessor asks for a string, a list or a command line. Exec
 * values carry two layers, the general string escapes outside and the quoting of arguments inside,
 * and they must be undone in that order. The writing helpers are the counterparts: execValue
 * quotes the arguments, then escapeString prepares the result for the file.
 */
#include <Foundation/Text.h>
#include <Platform/DesktopEntry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

// Reads at most `limit` + 1 bytes of a regular file, so a larger file shows as too large without
// being read whole. O_NONBLOCK keeps a FIFO planted among the entries from stalling the open.
Expected<std::string, DesktopEntry::Refusal> readCapped(const std::string& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return unexpected(DesktopEntry::Refusal::unreadable);
  // Checked on the open descriptor rather than the path, so the answer concerns the very file that
  // is read below, even if the path is replaced meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return unexpected(DesktopEntry::Refusal::unreadable);
  }
  if (st.st_size > static_cast<off_t>(limit)) {
    ::close(fd);
    return unexpected(DesktopEntry::Refusal::tooLarge);
  }
  std::string out;
  char buf[16384];
  // The size from fstat may be out of date, so the total is watched too. The last read can carry
  // it past the limit by up to one buffer, which is enough to tell that the file is too large.
  while (out.size() <= limit) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return unexpected(DesktopEntry::Refusal::unreadable);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (out.size() > limit) return unexpected(DesktopEntry::Refusal::tooLarge);  // grew while read
  return out;
}

std::string_view trimLeadingBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view trimBlanks(std::string_view s) {
  s = trimLeadingBlanks(s);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Splits a raw value at unescaped ";" and undoes the escapes of each item.
std::vector<std::string> splitList(std::string_view raw) {
  std::vector<std::string> items;
  std::string current;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      if (raw[i + 1] == ';') {
        current += ';';
      } else {
        current += raw[i];
        current += raw[i + 1];
      }
      ++i;
    } else if (raw[i] == ';') {
      items.push_back(std::move(current));
      current.clear();
    } else {
      current += raw[i];
    }
  }
  // The last item may lack its closing semicolon. When it has one, this adds an empty item, which
  // the loop below drops along with those between doubled semicolons.
  items.push_back(std::move(current));
  std::vector<std::string> out;
  for (auto& item : items) {
    if (!item.empty()) out.push_back(unescapeString(item));
  }
  return out;
}

// The locale's parts: lang, COUNTRY and MODIFIER ("de_DE.UTF-8@euro" gives de, DE, euro).
struct LocaleParts {
  std::string lang, country, modifier;
};

LocaleParts localeParts(std::string_view locale) {
  LocaleParts parts;
  // The modifier is cut off before the encoding; the other way round, cutting at the dot would
  // discard the modifier with it.
  if (auto at = locale.find('@'); at != std::string_view::npos) {
    parts.modifier = std::string(locale.substr(at + 1));
    locale = locale.substr(0, at);
  }
  if (auto dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
  // Accepts both separators, so de-DE gives the same parts as de_DE.
  const auto sep = locale.find_first_of("_-");
  parts.lang = std::string(locale.substr(0, sep));
  if (sep != std::string_view::npos) parts.country = std::string(locale.substr(sep + 1));
  return parts;
}

// The characters that make an Exec argument need quotes.
constexpr std::string_view kReservedInExec = " \t\n\"'\\><~|&;$*?#()`";
// The field codes that stand for files or URLs to open, and the deprecated ones: all removed when
// nothing is opened.
constexpr std::string_view kDroppedFieldCodes = "fFuUdDnNvm";

}  // namespace VOSSA_FILE
}  // namespace

Expected<DesktopEntry, DesktopEntry::Refusal> DesktopEntry::read(const std::string& path) {
  auto text = VOSSA_FILE::readCapped(path, maxSize);
  if (!text) return unexpected(text.error());
  return parse(*text, path);
}

Expected<DesktopEntry, DesktopEntry::Refusal> DesktopEntry::parse(std::string_view text, std::string path) {
  // Repeated here because parse can be called on text that did not come through read.
  if (text.size() > maxSize) return unexpected(Refusal::tooLarge);
  if (!vossa::text::isValidUTF8(text)) return unexpected(Refusal::invalidUTF8);
  DesktopEntry entry;
  entry.path_ = std::move(path);
  bool sawGroup = false;
  bool inGroup = false;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // A second [Desktop Entry] header does not reopen the group, so its keys are ignored like
      // those of any other group. This line relies on sawGroup still having its old value.
      inGroup = line == "[Desktop Entry]" && !sawGroup;
      sawGroup = sawGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;  // not a key: ignored, as readers do
    // Keys lose the blanks on both sides, values just the leading ones; trailing blanks belong to
    // the value.
    const auto key = VOSSA_FILE::trimBlanks(line.substr(0, eq));
    // A repeated key: the first one holds.
    if (!key.empty()) entry.values_.emplace(std::string(key), std::string(VOSSA_FILE::trimLeadingBlanks(line.substr(eq + 1))));
  }
  if (!sawGroup) return unexpected(Refusal::noDesktopEntryGroup);
  return entry;
}

std::optional<std::string> DesktopEntry::rawValue(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> DesktopEntry::string(std::string_view key) const {
  auto raw = rawValue(key);
  if (!raw) return std::nullopt;
  return unescapeString(*raw);
}

// Tries the most specific key first. For Name and de_DE@euro the order is Name[de_DE@euro],
// Name[de_DE], Name[de@euro], Name[de], then plain Name. A localized key that is present but empty
// still ends the search.
std::optional<std::string> DesktopEntry::localizedString(std::string_view key, std::string_view locale) const {
  const auto parts = VOSSA_FILE::localeParts(locale);
  const std::string base(key);
  std::vector<std::string> suffixes;
  if (!parts.lang.empty() && parts.lang != "C" && parts.lang != "POSIX") {
    if (!parts.country.empty() && !parts.modifier.empty())
      suffixes.push_back(parts.lang + "_" + parts.country + "@" + parts.modifier);
    if (!parts.country.empty()) suffixes.push_back(parts.lang + "_" + parts.country);
    if (!parts.modifier.empty()) suffixes.push_back(parts.lang + "@" + parts.modifier);
    suffixes.push_back(parts.lang);
  }
  for (const auto& suffix : suffixes) {
    if (auto v = string(base + "[" + suffix + "]")) return v;
  }
  return string(key);
}

std::vector<std::string> DesktopEntry::strings(std::string_view key) const {
  auto raw = rawValue(key);
  if (!raw) return {};
  return VOSSA_FILE::splitList(*raw);
}

// Exactly "true" counts. A missing key, "1", "True" or a trailing blank all give false.
bool DesktopEntry::boolean(std::string_view key) const { return rawValue(key) == "true"; }

bool DesktopEntry::isApplication() const { return rawValue("Type") == "Application"; }

Expected<std::vector<std::string>, std::string> DesktopEntry::commandLine(std::string_view locale) const {
  // string() has undone the outer escapes by the time execArguments sees the value. A file holding
  // "\\$5" in quotes becomes "\$5" here, and the quoting rules then turn that into the argument
  // $5.
  auto exec = string("Exec");
  if (!exec) return unexpected(std::string("the entry has no Exec key"));
  return execArguments(*exec,
                       ExecFields{string("Icon").value_or(""), localizedString("Name", locale).value_or(""), path_});
}

// Splits at unquoted blanks into arguments, without a shell: characters such as $ or * outside
// quotes are taken literally. Quoted and unquoted stretches that touch form one argument, so a"b
// c"d gives ab cd.
Expected<std::vector<std::string>, std::string> execArguments(std::string_view value, const ExecFields& fields) {
  std::vector<std::string> argv;
  std::string current;
  bool started = false;   // the argument has content, or quotes (an empty "" is an argument)
  bool iconCode = false;  // the argument is a %i, which becomes arguments of its own
  // Ends the current argument and resets the state for the next. Nothing is added when nothing was
  // started, so runs of blanks do no harm, and a %i without an icon leaves no trace.
  auto finish = [&] {
    if (iconCode) {
      if (!fields.icon.empty()) {
        argv.emplace_back("--icon");
        argv.push_back(fields.icon);
      }
    } else if (started) {
      argv.push_back(std::move(current));
    }
    current.clear();
    started = false;
    iconCode = false;
  };
  std::size_t i = 0;
  while (i < value.size()) {
    const char c = value[i];
    if (c == ' ' || c == '\t') {
      finish();
      ++i;
    } else if (c == '"') {
      if (iconCode) return unexpected(std::string("%i inside a longer argument"));
      // Set even if the quotes turn out to be empty, which is how "" becomes an empty argument.
      started = true;
      ++i;
      for (;;) {
        if (i >= value.size()) return unexpected(std::string("an unterminated quote"));
        const char q = value[i];
        if (q == '"') {
          ++i;
          break;
        }
        // Inside quotes a backslash escapes just these four characters; before another one it is
        // kept as text.
        if (q == '\\' && i + 1 < value.size() &&
            (value[i + 1] == '"' || value[i + 1] == '`' || value[i + 1] == '$' || value[i + 1] == '\\')) {
          current += value[i + 1];
          i += 2;
        } else if (q == '%' && i + 1 < value.size() && value[i + 1] == '%') {
          // Within quotes %% is the sole code that is replaced; something like "%f" stays as
          // written.
          current += '%';
          i += 2;
        } else {
          current += q;
          ++i;
        }
      }
    } else if (c == '%') {
      if (i + 1 >= value.size()) return unexpected(std::string("a lone % at the end"));
      const char code = value[i + 1];
      // From here on i points past the code, which the check for %i below depends on.
      i += 2;
      if (code == '%') {
        current += '%';
        started = true;
      } else if (VOSSA_FILE::kDroppedFieldCodes.find(code) != std::string_view::npos) {
        // no file is opened
      } else if (code == 'c') {
        // Appended as text and not split again, so a name with blanks such as Text Editor stays
        // one argument. An empty name does not start an argument.
        current += fields.name;
        started = started || !fields.name.empty();
      } else if (code == 'k') {
        current += fields.location;
        started = started || !fields.location.empty();
      } else if (code == 'i') {
        // %i turns into two arguments, so it has to stand alone between blanks: x%i and %ix are
        // both refused.
        if (started || (i < value.size() && value[i] != ' ' && value[i] != '\t'))
          return unexpected(std::string("%i inside a longer argument"));
        iconCode = true;
      } else {
        // Named only when ASCII, so the reason stays valid text.
        const bool ascii = static_cast<unsigned char>(code) > 0x20 && static_cast<unsigned char>(code) < 0x7f;
        return unexpected("an unknown field code" + (ascii ? " %" + std::string(1, code) : std::string()));
      }
    } else {
      if (iconCode) return unexpected(std::string("%i inside a longer argument"));
      current += c;
      started = true;
      ++i;
    }
  }
  // The last argument has no blank after it to end it.
  finish();
  // Also the outcome for a value such as %U, whose code is dropped without starting an argument.
  if (argv.empty()) return unexpected(std::string("no command"));
  return argv;
}

// Joins arguments so that execArguments gives them back unchanged. The result still needs
// escapeString before it goes into a file, because commandLine undoes that layer first.
Expected<std::string, std::string> execValue(const std::vector<std::string>& argv) {
  if (argv.empty()) return unexpected(std::string("no command"));
  std::string out;
  for (const auto& arg : argv) {
    if (!vossa::text::isValidUTF8(arg)) return unexpected(std::string("an argument is not UTF-8"));
    // An empty argument would vanish between blanks, so it is written as "".
    bool quote = arg.empty();
    for (unsigned char c : arg) {
      if (c < 0x20 || c == 0x7f) return unexpected(std::string("an argument holds a control character"));
      quote = quote || VOSSA_FILE::kReservedInExec.find(static_cast<char>(c)) != std::string_view::npos;
    }
    if (!out.empty()) out += ' ';
    if (quote) out += '"';
    for (char c : arg) {
      // Doubled with or without quotes, as execArguments reduces %% in both places.
      if (c == '%') {
        out += "%%";
        continue;
      }
      // For the argument a $b this yields "a \$b", with the quotes.
      if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
      out += c;
    }
    if (quote) out += '"';
  }
  return out;
}

// Leaves semicolons alone, so it suits single strings and not the items of a list.
std::string escapeString(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        // parse strips blanks at the start of a value, so a leading space has to be written as \s;
        // later spaces survive as they are.
        out += i == 0 ? "\\s" : " ";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string unescapeString(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept.
    if (raw[i] != '\\' || i + 1 >= raw.size()) {
      out += raw[i];
      continue;
    }
    switch (raw[i + 1]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        // An unknown escape keeps its backslash, which lets \$ in an Exec value reach
        // execArguments intact.
        out += raw[i];
        out += raw[i + 1];
    }
    ++i;
  }
  return out;
}

}  // namespace vossa::platform
