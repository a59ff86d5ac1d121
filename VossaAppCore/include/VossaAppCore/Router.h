#pragma once
// The application's navigation state: the main window's section, the sheet over it, the selected
// Block and list, the lists search and the guard-setup step; and the callbacks through which the
// shell, menus, hot keys, notification taps, deep links and intents reach the window layer
// without knowing it.
//
// Main thread only. The observed fields tell their observers only about real changes; `changed`
// follows every change of any of them. The callbacks are plain values that nobody observes.
// `show(window)` and `show(section, sheet)` are the two ways to move the user around.

#include <DomainModel/BlockTemplate.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/RawValue.h>
#include <Foundation/Observed.h>
#include <Foundation/Signal.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/GuardSetupStep.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vossa::appcore {

class Router {
 public:
  // The main window's sidebar sections, in sidebar order; the identifier is the raw value.
  enum class Section { today, blocks, lists, breathe, insights };

  // The panes of the settings window, in order.
  enum class SettingsPane { general, blocking, browsers, breathing, notifications, about };

  // A sheet over the main window. Equal when the same case has equal payloads; id() is the
  // sheet's identity when the main window presents it.
  class Sheet {
   public:
    struct NewBlock {
      std::optional<domain::BlockTemplate> templ;  // none: the same sheet as the blank template's
      bool operator==(const NewBlock&) const = default;
    };
    struct EditBlock {
      UUID block;
      bool operator==(const EditBlock&) const = default;
    };
    struct EditList {
      UUID list;
      bool operator==(const EditList&) const = default;
    };
    struct SafetyCheck {
      std::optional<UUID> block;  // none: the check is for a focus session
      bool operator==(const SafetyCheck&) const = default;
    };
    // The running source to end: the Block's identifier first, the focus session's second.
    struct EndEarly {
      std::optional<UUID> block;
      std::optional<UUID> focus;
      bool operator==(const EndEarly&) const = default;
    };
    struct EmergencyExit {
      std::optional<UUID> block;
      std::optional<UUID> focus;
      bool operator==(const EmergencyExit&) const = default;
    };
    struct NewList {
      bool operator==(const NewList&) const = default;
    };
    struct Focus {
      bool operator==(const Focus&) const = default;
    };
    using Case = std::variant<NewBlock, EditBlock, EditList, SafetyCheck, EndEarly, EmergencyExit, NewList, Focus>;

    explicit Sheet(Case c) : case_(std::move(c)) {}

    static Sheet newBlock(std::optional<domain::BlockTemplate> templ = std::nullopt);
    static Sheet editBlock(UUID block);
    static Sheet editList(UUID list);
    static Sheet safetyCheck(std::optional<UUID> block = std::nullopt);
    static Sheet endEarly(std::optional<UUID> block, std::optional<UUID> focus);
    static Sheet emergencyExit(std::optional<UUID> block, std::optional<UUID> focus);
    static Sheet newList();
    static Sheet focus();

    const Case& value() const { return case_; }
    template <class C>
    const C* as() const { return std::get_if<C>(&case_); }

    // "newBlock.<template>" ("blank" with none), "editBlock.<UUID>", "editList.<UUID>",
    // "safety.<UUID or focus>", "endEarly.<Block's UUID, else the session's, else nothing>",
    // "emergency.<the same>", "newList", "focus"; identifiers in upper-case text.
    std::string id() const;

    bool operator==(const Sheet&) const = default;

   private:
    Case case_;
  };

  // The windows the shell can open. Equal when the same case has equal payloads.
  class Window {
   public:
    struct Settings {
      std::optional<SettingsPane> pane;  // none: no particular pane
      bool operator==(const Settings&) const = default;
    };
    struct Breathe {
      std::optional<domain::SessionKey> session;  // none: no particular session
      bool operator==(const Breathe&) const = default;
    };
    struct Main {
      bool operator==(const Main&) const = default;
    };
    struct FirstRun {
      bool operator==(const FirstRun&) const = default;
    };
    struct KeyboardShortcuts {
      bool operator==(const KeyboardShortcuts&) const = default;
    };
    using Case = std::variant<Settings, Breathe, Main, FirstRun, KeyboardShortcuts>;

    explicit Window(Case c) : case_(std::move(c)) {}

    static Window settings(std::optional<SettingsPane> pane = std::nullopt);
    static Window breathe(std::optional<domain::SessionKey> session = std::nullopt);
    static Window main();
    static Window firstRun();
    static Window keyboardShortcuts();

    const Case& value() const { return case_; }
    template <class C>
    const C* as() const { return std::get_if<C>(&case_); }

    bool operator==(const Window&) const = default;

   private:
    Case case_;
  };

  Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // Runs closePopover, then openWindow with `window`, each when set. Nothing else changes.
  void show(const Window& window);
  // Selects `section`; presents `sheet` when one is given (none keeps the presented sheet); then
  // runs closePopover and openWindow with the main window, each when set.
  void show(Section section, const std::optional<Sheet>& sheet = std::nullopt);

  // Observed fields.
  Observed<Section> section{Section::today};
  Observed<std::optional<Sheet>> sheet;
  Observed<std::optional<UUID>> selectedBlock;
  Observed<std::optional<UUID>> selectedList;
  Observed<std::string> listSearch;
  Observed<bool> focusListSearch{false};
  // None: the guard-setup flow starts from the helper's current state.
  Observed<std::optional<GuardSetupStep>> guardSetup;

  // Emitted after any observed field changed.
  Signal<> changed;

  // Callbacks into the window layer: the delegate installs the first three, the window
  // coordinator the others.
  std::function<void(const Window&)> openWindow;
  std::function<void()> closePopover;
  std::function<void()> shrinkBreatheWindow;
  std::function<void()> expandBreatheWindow;
  std::function<void()> closeBreatheWindow;
  std::function<void(bool)> setFirstRunClosable;
  std::function<void(bool)> setShortcutsSuspended;

 private:
  void bringForward(const Window& window);

  std::vector<Connection> forwards_;
};

}  // namespace vossa::appcore

namespace vossa::domain {
template <>
struct RawValues<appcore::Router::Section> {
  static constexpr std::string_view typeName = "Router.Section";
  static constexpr std::array<std::pair<appcore::Router::Section, std::string_view>, 5> table{{
      {appcore::Router::Section::today, "today"},
      {appcore::Router::Section::blocks, "blocks"},
      {appcore::Router::Section::lists, "lists"},
      {appcore::Router::Section::breathe, "breathe"},
      {appcore::Router::Section::insights, "insights"},
  }};
};
template <>
struct RawValues<appcore::Router::SettingsPane> {
  static constexpr std::string_view typeName = "Router.SettingsPane";
  static constexpr std::array<std::pair<appcore::Router::SettingsPane, std::string_view>, 6> table{{
      {appcore::Router::SettingsPane::general, "general"},
      {appcore::Router::SettingsPane::blocking, "blocking"},
      {appcore::Router::SettingsPane::browsers, "browsers"},
      {appcore::Router::SettingsPane::breathing, "breathing"},
      {appcore::Router::SettingsPane::notifications, "notifications"},
      {appcore::Router::SettingsPane::about, "about"},
  }};
};
}  // namespace vossa::domain
