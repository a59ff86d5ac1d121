#pragma once
// The deep links through which the widgets, the controls and the intents ask the application to
// show something: scheme "://" host, optionally "?" and query items joined by "&".
//
//   breathe   <scheme>://breathe[?style=<text>][&minutes=<n>]   (style first, each only when present)
//   focus     <scheme>://focus
//   today     <scheme>://today
//   settings  <scheme>://settings
//   main      <scheme>://main
//
// Parsing never fails: the host is compared exactly as written (percent-encoded, case-sensitive),
// the scheme is not looked at, and anything else (no host, an unknown one, a text that is not a
// URL at all) gives the main link. Nothing more is validated: an unknown style or minutes such as
// 0 or -5 come through for the application to judge.
//
// Names: init(url:) is the constructor from a URL text; url(scheme:) is url(scheme).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vossa::shared {

class VossaLink {
 public:
  struct Breathe {
    std::optional<std::string> style;     // free text: a breathing style's raw value when the builder has one
    std::optional<std::int64_t> minutes;  // as given, not checked against the known lengths
    bool operator==(const Breathe&) const = default;
  };
  struct Focus {
    bool operator==(const Focus&) const = default;
  };
  struct Today {
    bool operator==(const Today&) const = default;
  };
  struct Settings {
    bool operator==(const Settings&) const = default;
  };
  struct Main {
    bool operator==(const Main&) const = default;
  };
  using Value = std::variant<Breathe, Focus, Today, Settings, Main>;

  VossaLink(Value value) : value_(std::move(value)) {}
  // `init(url:)`: the link a URL asks for; never fails.
  explicit VossaLink(std::string_view url);

  static VossaLink breathe(std::optional<std::string> style = std::nullopt,
                           std::optional<std::int64_t> minutes = std::nullopt) {
    return VossaLink(Breathe{std::move(style), minutes});
  }
  static VossaLink focus() { return VossaLink(Focus{}); }
  static VossaLink today() { return VossaLink(Today{}); }
  static VossaLink settings() { return VossaLink(Settings{}); }
  static VossaLink main() { return VossaLink(Main{}); }

  const Value& value() const { return value_; }
  const Breathe* asBreathe() const { return std::get_if<Breathe>(&value_); }
  template <class Case>
  bool is() const { return std::holds_alternative<Case>(value_); }

  // The URL scheme of the links: "VossaURLScheme" of the running program's information
  // dictionary, read afresh on every call, or "vossa" when the key is missing or not text.
  static std::string scheme();

  // The link as a URL with the given scheme; query values are percent-encoded as needed. A scheme
  // that cannot begin a URL gives "file:///" instead. Never fails.
  std::string url(std::string_view scheme) const;
  // The link with scheme().
  std::string url() const;
  // The link as a URL with the given scheme, or absent when the parts do not form one (where
  // url(scheme) gives "file:///").
  std::optional<std::string> formedURL(std::string_view scheme) const;

  bool operator==(const VossaLink&) const = default;

 private:
  Value value_;
};

}  // namespace vossa::shared
