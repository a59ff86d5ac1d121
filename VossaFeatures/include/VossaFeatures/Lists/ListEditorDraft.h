#pragma once
// The editing state behind the list sheet: a working copy of one app list, the text of the
// websites field and what became of the last websites typed (pieces that are not websites, a
// domain they may have meant, how many did not fit), whether problems are shown and the app
// model's last refusal. It turns typed text into domains, tells whether the stored list is held by
// something blocking now, and saves through the app model, which is the only thing that stores
// anything.
//
// Main thread only; the sheet host (or the Block sheet, for a new list made from it) makes one per
// presented list sheet and the sheet owns it. The model must outlive it. `original` is the stored
// list as it was when the draft was made and never changes, so the guard keeps looking at it.
//
// Observation: every observed member notifies only on a real change when assigned with set();
// commitWebsites, add, removeWebsite and resetToDefault notify `list` each time they change it,
// equal or not. `changed` follows every notification of any observed member.
//
// Names: init(model:listID:website:) is the constructor; add(_:) takes an InstalledApp,
// removeWebsite(_:) a domain. The pair `guardNote` is a GuardNote {name, until}.

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/EditRefusal.h>
#include <VossaAppCore/InstalledApp.h>

#include <DomainModel/AppList.h>
#include <Foundation/Observed.h>
#include <Foundation/Signal.h>
#include <Foundation/UUID.h>

#include <optional>
#include <string>
#include <vector>

namespace vossa::features {

class ListEditorDraft {
 public:
  // Who holds a guarded list and until when, as the sheet's note says it. Both texts are empty
  // when the list is guarded but no running source names it: the lock holds all the same.
  struct GuardNote {
    std::string name;
    std::string until;
    bool operator==(const GuardNote&) const = default;
  };

  // Opens the stored list `listID` names; otherwise (none given, or one the model no longer knows)
  // a new, empty, unnamed list. `website` fills the websites field; nothing is committed yet.
  ListEditorDraft(appcore::AppModel& model, std::optional<UUID> listID, std::optional<std::string> website);
  ListEditorDraft(const ListEditorDraft&) = delete;
  ListEditorDraft& operator=(const ListEditorDraft&) = delete;

  appcore::AppModel& model() const { return model_; }
  // The stored list when the draft was made; none for a new list.
  const std::optional<domain::AppList>& original() const { return original_; }

  // Observed members.
  Observed<domain::AppList> list;
  Observed<std::string> websiteText;
  // The last commit found pieces that are not websites (they stay in the field).
  Observed<bool> invalidEntry{false};
  // A domain those pieces may have meant.
  Observed<std::optional<std::string>> suggestion;
  // How many new domains of the last commit did not fit under the cap of 40.
  Observed<int> overflow{0};
  // False until the first save attempt, then true for good.
  Observed<bool> showsProblems{false};
  // The app model's last refusal; cleared by a successful save.
  Observed<std::optional<appcore::EditRefusal>> refusal;
  // After any observed member notified.
  Signal<> changed;

  bool isNew() const { return !original_.has_value(); }
  // Who holds the stored list now and until when; none unless it is guarded by a Block or a focus
  // session. A firm Focus filter is not looked at here (see heldByFocusFilter).
  std::optional<GuardNote> guardNote() const;
  // The stored list is guarded only because a firm Focus filter names it: no note names a holder,
  // yet the app model refuses any save that takes something out of it.
  bool heldByFocusFilter() const;

  // Turns the websites field into domains of the working list; what is not a website stays in the
  // field, with a suggestion when one can be made.
  void commitWebsites();
  // Adds the application unless the list holds it already.
  void add(const appcore::InstalledApp& app);
  // Takes every entry equal to the domain out of the working list; does nothing while the stored
  // list is guarded (by a running source or by the Focus filter).
  void removeWebsite(const std::string& website);
  // A list made from a ready-made list gets the catalogue's websites, then its apps and
  // categories, back; any other list is left alone.
  void resetToDefault();
  // Commits what is left in the field, validates and stores the list; true when it was stored.
  bool save();

 private:
  // What the draft opens with.
  struct Opening {
    std::optional<domain::AppList> original;
    domain::AppList working;
  };
  static Opening open(appcore::AppModel& model, const std::optional<UUID>& listID);
  ListEditorDraft(appcore::AppModel& model, Opening opening, std::optional<std::string> website);

  // Whether the stored list is guarded now, with or without the model's Focus filter.
  bool storedListIsGuarded(bool withFocusFilter) const;

  appcore::AppModel& model_;
  std::optional<domain::AppList> original_;
  std::vector<Connection> forwards_;
};

}  // namespace vossa::features
