#pragma once
// Setup problems that stop blocking from working as the user expects, in the order they are shown:
// blocking failed to start, window access is missing, Vossa was switched off in the startup
// settings (while running or while closed), browsers refused scripting, Vossa does not open at
// login. Each has a sentence, a short title (the sidebar's), a symbol and a one-click fix; the
// Today view shows each as a notice banner.
//
// Beside the issues lives a softer notice that is no issue: the sentence about a browser whose tabs
// blocking cannot watch, used today while websites are blocked.
//
// Everything is computed afresh from the model whenever a view is built; nothing is stored. The
// fixes call the model's own operations. Main thread only. Only `banner` touches Qt.
//
// Names: list(health:switchedOff:) is list(health, switchedOff); fix(model:), banner(model:) and
// uncoveredNotice(model:) take the model. `notice` takes the locale the browser names are joined
// in (Phrasing::locale of the model, which `banner` passes). The banner button's label is
// `fixLabel`. The login-item case is LoginItemCase (LoginItem is the blocking module's type).

#include <VossaAppCore/AppModelState.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaDesign/Notices.h>
#include <Foundation/Locale.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

// Equal, and hashed, by case and, for browsers, by the names in order.
class HealthIssue {
 public:
  // The blocking service reports a failure.
  struct Failure {
    bool operator==(const Failure&) const = default;
  };
  // Window access is not granted.
  struct Accessibility {
    bool operator==(const Accessibility&) const = default;
  };
  // Switched off in the startup settings while Vossa ran.
  struct SwitchedOff {
    bool operator==(const SwitchedOff&) const = default;
  };
  // Switched off in the startup settings while Vossa was closed.
  struct SwitchedOffWhileClosed {
    bool operator==(const SwitchedOffWhileClosed&) const = default;
  };
  // These browsers refused scripting (one or more names, in the health's order).
  struct Browsers {
    std::vector<std::string> names;
    bool operator==(const Browsers&) const = default;
  };
  // Vossa is not an enabled login item.
  struct LoginItemCase {
    bool operator==(const LoginItemCase&) const = default;
  };
  using Value = std::variant<Failure, Accessibility, SwitchedOff, SwitchedOffWhileClosed, Browsers, LoginItemCase>;

  // From one case's payload: HealthIssue issue = HealthIssue::Failure{};
  template <class Case>
    requires std::is_constructible_v<Value, Case&&> && (!std::is_same_v<std::remove_cvref_t<Case>, HealthIssue>)
  HealthIssue(Case&& payload) : value_(std::forward<Case>(payload)) {}  // NOLINT(google-explicit-constructor)
  static HealthIssue failure() { return Failure{}; }
  static HealthIssue accessibility() { return Accessibility{}; }
  static HealthIssue switchedOff() { return SwitchedOff{}; }
  static HealthIssue switchedOffWhileClosed() { return SwitchedOffWhileClosed{}; }
  static HealthIssue browsers(std::vector<std::string> names) { return Browsers{std::move(names)}; }
  static HealthIssue loginItem() { return LoginItemCase{}; }

  const Value& value() const { return value_; }
  template <class Case>
  const Case* as() const {
    return std::get_if<Case>(&value_);
  }

  // The problems of the health and the switched-off notice, in display order. Browsers that were
  // not asked yet or cannot be scripted, and the keep-alive agent, are no problem.
  static std::vector<HealthIssue> list(const blocking::BlockingHealth& health,
                                       const std::optional<appcore::SwitchedOffNotice>& switchedOff);

  // The banner's sentence; several browser names are joined as the locale writes a list.
  std::string notice(const Locale& locale) const;
  // The short title of the sidebar and the drawn window.
  std::string fixTitle() const;
  // The banner button's label.
  std::string fixLabel() const;
  // The symbol name of the banner.
  std::string_view symbol() const;

  // The Today view's banner (window style) whose button runs `fix` against the model. The button
  // does nothing once the model is gone.
  design::NoticeBanner::Value banner(appcore::AppModel& model) const;
  // Runs the fix: restarts blocking, opens the matching settings pane, or registers the login item.
  void fix(appcore::AppModel& model) const;

  // The sentence about a browser blocking cannot watch, used today while a source blocks websites;
  // none when uncovered browsers are blocked as apps or nothing qualifies.
  static std::optional<std::string> uncoveredNotice(const appcore::AppModel& model);

  bool operator==(const HealthIssue&) const = default;

 private:
  Value value_;
};

}  // namespace vossa::features

template <>
struct std::hash<vossa::features::HealthIssue> {
  std::size_t operator()(const vossa::features::HealthIssue& issue) const noexcept;
};
