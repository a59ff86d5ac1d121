#pragma once
// Why an App Intent, App Shortcut or control could not do what it was asked: the sentence to say.
// The app model decides it before changing anything and hands it back as a value; an intent
// reports it as its error, a control shows it as a toast.
//
// Names: init(_:) is ShortcutRefusal(message); the error's localized description is
// localizedDescription(), equal to the message. Equal by the message.
//
// Also brings the replies' surface (`copy::Copy::Shortcuts::Surface`: shortcut or controlCenter).

#include <VossaCopy/Shortcuts.h>

#include <string>

namespace vossa::appcore {

using ShortcutSurface = copy::Copy::Shortcuts::Surface;

struct ShortcutRefusal {
  std::string message;

  explicit ShortcutRefusal(std::string message) : message(std::move(message)) {}
  const std::string& localizedDescription() const { return message; }

  bool operator==(const ShortcutRefusal&) const = default;
};

}  // namespace vossa::appcore
