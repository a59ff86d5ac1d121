#pragma once
// The registry of the application's global hot keys (breathe now, focus now), over the input
// layer's session-wide key grabs.
//
// Registering an id replaces its earlier hot key; a hot key that one of the desktop's enabled
// shortcuts uses is refused (takenBySystem), one another application holds answers
// takenByAnotherApp, a key code without a keyboard position answers failed(-50). Every refusal
// leaves the id without a hot key. Each press reaches the registry's press handler, which runs
// the id's action. Destroying the registry releases every hot key it holds.
//
// Main thread only.

#include <Platform/Input.h>
#include <VossaBlocking/HotKey.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace vossa::blocking {

class GlobalHotKeys {
 public:
  // The outcome of one registration.
  class Registration {
   public:
    struct Failed {
      std::int32_t status = 0;
      bool operator==(const Failed&) const = default;
    };
    struct Registered {
      bool operator==(const Registered&) const = default;
    };
    struct TakenByAnotherApp {
      bool operator==(const TakenByAnotherApp&) const = default;
    };
    struct TakenBySystem {
      bool operator==(const TakenBySystem&) const = default;
    };
    using Value = std::variant<Failed, Registered, TakenByAnotherApp, TakenBySystem>;

    Registration(Value value) : value_(value) {}
    static Registration failed(std::int32_t status) { return Registration(Failed{status}); }
    static Registration registered() { return Registration(Registered{}); }
    static Registration takenByAnotherApp() { return Registration(TakenByAnotherApp{}); }
    static Registration takenBySystem() { return Registration(TakenBySystem{}); }

    const Value& value() const { return value_; }
    bool isRegistered() const { return std::holds_alternative<Registered>(value_); }
    // The status of a failed registration.
    std::optional<std::int32_t> failureStatus() const;

    bool operator==(const Registration&) const = default;

   private:
    Value value_;
  };

  // The signature in every hot-key id of this registry ("VSSA").
  static constexpr std::uint32_t signature = platform::fourCharCode("VSSA");
  // What the press handler answers for an event it does not handle, and the status of keys held
  // by another application.
  static constexpr std::int32_t eventNotHandled = platform::input_status::eventNotHandled;
  static constexpr std::int32_t hotKeyExists = platform::input_status::hotKeyExists;
  // The modifier bits the system-shortcut check compares (command, shift, option, control).
  static constexpr std::uint32_t systemShortcutMask = 0x1B00;

  explicit GlobalHotKeys(platform::Input& input);
  ~GlobalHotKeys();
  GlobalHotKeys(const GlobalHotKeys&) = delete;
  GlobalHotKeys& operator=(const GlobalHotKeys&) = delete;

  // `register` is a keyword in C++: registerHotKey stands for it.
  Registration registerHotKey(std::uint32_t id, const HotKey& hotKey, std::function<void()> action);
  void unregister(std::uint32_t id);
  void unregisterAll();

  // Whether an enabled shortcut of the desktop uses these keys (modifiers compared under
  // systemShortcutMask); false when the desktop's shortcuts cannot be read.
  bool isSystemShortcut(const HotKey& hotKey) const;
  // The rule itself over a given list, in order: the first enabled entry with the key code and
  // the same masked modifiers answers.
  static bool isSystemShortcut(const HotKey& hotKey, const std::optional<std::vector<platform::SymbolicHotKey>>& list);

  // The press handler: runs the action of the event's id and answers 0, also when no entry has
  // that id; answers eventNotHandled for a missing event or id, or another signature.
  std::int32_t handle(const platform::HotKeyEvent* event);

  // Whether the press handler is installed (from the first registration past the system check).
  bool hasHandler() const { return handler_.has_value(); }
  // The ids registered now.
  std::vector<std::uint32_t> registeredIDs() const;

 private:
  struct Entry {
    platform::Input::HotKeyRef ref = 0;
    std::function<void()> action;
  };
  platform::Input& input_;
  std::map<std::uint32_t, Entry> entries_;
  std::optional<Connection> handler_;
};

}  // namespace vossa::blocking
