#pragma once
// Freedesktop desktop entries (the `.desktop` files that name, describe and launch applications),
// read and written by one set of routines.
//
// An entry is only ever read: nothing here runs its command. Reading keeps the `[Desktop Entry]`
// group alone and refuses a file larger than 64 KiB, a file that is not UTF-8 and a file without
// that group. Values come back unescaped (`\s`, `\n`, `\t`, `\r`, `\\`); localised keys
// (`Name[de_DE]`) are chosen by the messages locale.
//
// The `Exec` value has a quoting of its own, applied after the string escapes: an argument holding
// a space or another reserved character is written in double quotes, inside which `"`, `` ` ``,
// `$` and `\` take a backslash; a literal `%` is written `%%` everywhere. `execArguments` undoes
// what `execValue` does, so the application's own entries and the entries of others go through the
// same rule in both directions.

#include <Foundation/Expected.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::platform {

class DesktopEntry {
 public:
  // Why an entry was not read.
  enum class Refusal {
    unreadable,           // missing, not a regular file, no permission
    tooLarge,             // more than maxSize bytes
    invalidUTF8,          // the bytes are not well-formed UTF-8
    noDesktopEntryGroup,  // no `[Desktop Entry]` group
  };
  static constexpr std::size_t maxSize = 64 * 1024;

  // The entry in the file. A FIFO or a device is refused without blocking on it.
  static Expected<DesktopEntry, Refusal> read(const std::string& path);
  // The entry in the given text; `path` is where it came from (the `%k` of its command line).
  static Expected<DesktopEntry, Refusal> parse(std::string_view text, std::string path = {});

  // The file the entry was read from ("" for parsed text).
  const std::string& path() const { return path_; }

  // The value of a key exactly as written in the file (no localisation, escapes kept).
  std::optional<std::string> rawValue(std::string_view key) const;
  // The unescaped value of a key; absent when the key is missing.
  std::optional<std::string> string(std::string_view key) const;
  // The unescaped value of a localised key for a locale ("de_DE.UTF-8@euro", "de_DE", "de-DE"):
  // key[lang_COUNTRY@MODIFIER], key[lang_COUNTRY], key[lang@MODIFIER], key[lang], then key.
  std::optional<std::string> localizedString(std::string_view key, std::string_view locale) const;
  // A list value split at unescaped ";" (`\;` is a literal semicolon); empty items are dropped.
  std::vector<std::string> strings(std::string_view key) const;
  // A Boolean value: true only for "true".
  bool boolean(std::string_view key) const;

  // `Type=Application`.
  bool isApplication() const;
  // The arguments of `Exec` with the field codes filled in as for a launch that opens no file:
  // `%i` from `Icon`, `%c` from `Name` in the locale, `%k` from path().
  Expected<std::vector<std::string>, std::string> commandLine(std::string_view locale) const;

 private:
  std::string path_;
  std::map<std::string, std::string, std::less<>> values_;  // key (with locale) -> raw value
};

// What the field codes `%i`, `%c` and `%k` of an Exec value stand for.
struct ExecFields {
  std::string icon;      // %i gives "--icon" and this, or nothing when empty
  std::string name;      // %c
  std::string location;  // %k
};

// The argv of an Exec value (after the string escapes were undone) for a launch that opens no
// file: `%f`, `%F`, `%u`, `%U` and the deprecated codes are removed (an argument of nothing but
// such a code disappears), `%%` is "%". Refused, with the reason: an unterminated quote, an
// unknown field code, `%i` inside a longer argument, an empty command.
Expected<std::vector<std::string>, std::string> execArguments(std::string_view execValue,
                                                              const ExecFields& fields = {});

// The Exec value for an argv: each argument bare when it holds no reserved character, else in
// double quotes with the inner escapes; every "%" doubled. Refused, with the reason: an empty
// argv, invalid UTF-8 or a control character in an argument (an entry is one line per key, and no
// launcher may be handed a command that reads differently from what was meant).
Expected<std::string, std::string> execValue(const std::vector<std::string>& argv);

// A string value as written after "Key=": `\` as `\\`, line feed, tab and carriage return as
// `\n`, `\t` and `\r`, and a leading space as `\s` (spaces after "=" are not part of the value).
std::string escapeString(std::string_view value);
// The inverse of escapeString; an unknown escape stays as written, backslash included.
std::string unescapeString(std::string_view raw);

}  // namespace vossa::platform
