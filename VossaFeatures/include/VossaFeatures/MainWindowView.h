#pragma once
// The main window's transient interface state: what is being dragged or dropped, which Block waits
// for a delete or turn-off confirmation, what the next sheet starts with, and which range the
// insights show. Nothing of it is stored; it lives as long as the main window's root view, which
// makes it and hands it to the sections, the section toolbar, the sheet host and the drawn chrome.
//
// Every observed field tells its observers only about a real change (an equal value is stored
// without a word); `changed` follows every change of any of them. `appDrop` is made with the state
// and never replaced: its own fields change as applications are dragged over the list rows, and
// they are not part of `changed`. Views hold the state by reference. Main thread only.

#include <VossaFeatures/AppDropState.h>

#include <DomainModel/FocusSession.h>
#include <DomainModel/Insights.h>
#include <Foundation/Observed.h>
#include <Foundation/Signal.h>
#include <Foundation/UUID.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vossa::features {

// A preset state in which the next sheet opens. Equal when the same case has equal payloads
// (numbers compared as numbers, texts as texts); the three cases without a payload are three
// different values.
class SheetPreview {
 public:
  // The ending sheet's breath, at this position.
  struct BreathAt {
    double position;
    bool operator==(const BreathAt&) const = default;
  };
  // A list editor that takes this website entry in at once, as if typed and confirmed.
  struct WebsiteTyped {
    std::string text;
    bool operator==(const WebsiteTyped&) const = default;
  };
  // The ending sheet at its confirmation step.
  struct Confirm {
    bool operator==(const Confirm&) const = default;
  };
  // The safety check with its box ticked.
  struct Checked {
    bool operator==(const Checked&) const = default;
  };
  // The Block editor with its name field focused.
  struct NameFocused {
    bool operator==(const NameFocused&) const = default;
  };
  using Case = std::variant<BreathAt, WebsiteTyped, Confirm, Checked, NameFocused>;

  explicit SheetPreview(Case c) : case_(std::move(c)) {}

  static SheetPreview breathAt(double position) { return SheetPreview(BreathAt{position}); }
  static SheetPreview websiteTyped(std::string text) { return SheetPreview(WebsiteTyped{std::move(text)}); }
  static SheetPreview confirm() { return SheetPreview(Confirm{}); }
  static SheetPreview checked() { return SheetPreview(Checked{}); }
  static SheetPreview nameFocused() { return SheetPreview(NameFocused{}); }

  const Case& value() const { return case_; }
  template <class C>
  const C* as() const { return std::get_if<C>(&case_); }

  bool operator==(const SheetPreview&) const = default;

 private:
  Case case_;
};

class MainWindowState {
 public:
  // Every optional none, the week's insights, an idle app drop.
  MainWindowState();
  MainWindowState(const MainWindowState&) = delete;
  MainWindowState& operator=(const MainWindowState&) = delete;

  // Observed fields, in declaration order.
  // The app list being dragged, for the Block rows' drop hint.
  Observed<std::optional<UUID>> draggedList;
  // The choices the next Focus sheet or safety check starts with, instead of the model's own.
  Observed<std::optional<domain::FocusSetup>> focusPrefill;
  // A website the next list editor sheet adds to its list.
  Observed<std::optional<std::string>> pendingWebsite;
  // The Block whose delete confirmation shows.
  Observed<std::optional<UUID>> deletingBlock;
  // The Block whose turn-off confirmation shows.
  Observed<std::optional<UUID>> turningOff;
  // The period the Insights section shows.
  Observed<domain::InsightsRange> insightsRange{domain::InsightsRange::week};
  // The Block row a dragged list is over.
  Observed<std::optional<UUID>> blockDropTarget;
  // The hover state of applications dragged over the Lists section's rows; never replaced.
  AppDropState appDrop;
  // A preset state for the next sheet; none in normal use.
  Observed<std::optional<SheetPreview>> sheetPreview;

  // Emitted after any observed field changed.
  Signal<> changed;

 private:
  std::vector<Connection> forwards_;
};

}  // namespace vossa::features
