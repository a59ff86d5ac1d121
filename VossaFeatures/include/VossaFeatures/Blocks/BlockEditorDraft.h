#pragma once
// The editing state behind the Block sheet: a working copy of one Block, the Ultra Hard choice,
// whether problems are shown and the app model's last refusal. It turns the working copy into the
// Block a save would store, checks it, keeps a guarded Block from being loosened and saves through
// the app model, which is the only thing that stores anything.
//
// Main thread only; the sheet host makes one per presented Block sheet and the sheet owns it. The
// model must outlive it. `original` is the stored Block as it was when the draft was made and never
// changes, so the Ultra Hard settlement, the weakenings and the texts keep referring to it, also
// after a successful save.
//
// Observation: the observed members notify only on a real change when assigned with set(); the
// derived writers (setName, setIsAllDay, setStart, setEnd, setMode) always notify `block`, and
// addList does whenever it appends. `changed` follows every notification of any observed member.
//
// Names: init(model:blockID:template:) is the constructor; the derived members read as name(),
// isAllDay(), start(), end(), mode() and are written through setName, setIsAllDay, setStart,
// setEnd and setMode; addList(_:) is addList(id).

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/EditRefusal.h>

#include <DomainModel/Block.h>
#include <DomainModel/BlockTemplate.h>
#include <DomainModel/EditPolicy.h>
#include <DomainModel/TimeOfDay.h>
#include <Foundation/Observed.h>
#include <Foundation/Signal.h>
#include <Foundation/UUID.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::features {

class BlockEditorDraft {
 public:
  // Opens the stored Block `blockID` names; otherwise (none given, or one the model no longer
  // knows) a new Block from the template, blank when none is given, in the settings' mode for new
  // Blocks.
  BlockEditorDraft(appcore::AppModel& model, std::optional<UUID> blockID,
                   std::optional<domain::BlockTemplate> blockTemplate);
  BlockEditorDraft(const BlockEditorDraft&) = delete;
  BlockEditorDraft& operator=(const BlockEditorDraft&) = delete;

  appcore::AppModel& model() const { return model_; }
  // The stored Block when the draft was made; none for a new Block.
  const std::optional<domain::Block>& original() const { return original_; }

  // Observed members.
  Observed<domain::Block> block;
  Observed<bool> wantsUltraHard{false};
  // False until the first save attempt, then true for good.
  Observed<bool> showsProblems{false};
  // The app model's last refusal; cleared by a successful save.
  Observed<std::optional<appcore::EditRefusal>> refusal;
  // The Block was stored, but the app model refused to schedule the Ultra Hard turn-off the user
  // asked for by unticking it, because the Block is running now. Cleared by a successful save.
  Observed<bool> turnOffRefused{false};
  // After any observed member notified.
  Signal<> changed;

  // Derived values, computed on every read.
  bool isNew() const { return !original_.has_value(); }
  std::string name() const { return block->name; }
  // Keeps the first 24 characters (grapheme clusters).
  void setName(std::string_view name);
  bool isAllDay() const;
  // True makes the window all day; false makes it 09:00 to 17:00, whatever it was.
  void setIsAllDay(bool allDay);
  // The window's start and end; 00:00 for an all-day window. Writing one keeps the other (00:00
  // when the window was all day) and makes the window a range.
  domain::TimeOfDay start() const;
  void setStart(domain::TimeOfDay start);
  domain::TimeOfDay end() const;
  void setEnd(domain::TimeOfDay end);
  domain::Mode mode() const { return block->mode; }
  // Gentle also drops Ultra Hard: the flag, any pending turn-off and the choice in the form.
  void setMode(domain::Mode mode);
  // Distinct applications installed on this computer that the working Block covers.
  int appCount() const;
  // Whether one of the working Block's lists that still exists was made from a ready-made list.
  bool usesReadyMadeList() const;
  // The clock time at which the stored Block stops blocking now; empty when new or not running.
  std::string activeUntil() const;
  // The stored Block is Ultra Hard, the choice is unticked and the working Block is firm: a save
  // keeps it Ultra Hard and asks for its turn-off a day later.
  bool turnsUltraHardOffLater() const;
  // When the stored Block's turn-off takes effect ("tomorrow at 10:48"); none without one.
  std::optional<std::string> pendingTurnOffPhrase() const;
  // The Block a save would store.
  domain::Block finalBlock() const;
  // How the edit would loosen a guarded stored Block; empty when new or not guarded.
  std::vector<domain::Weakening> weakenings() const;

  // Appends the list unless the model has no such list or the working Block already names it.
  void addList(const UUID& listID);
  // Validates and stores the Block; true when it was stored and nothing the user asked for was
  // refused (the sheet then closes).
  bool save();

 private:
  // What the draft opens with.
  struct Opening {
    std::optional<domain::Block> original;
    domain::Block working;
    bool wantsUltraHard = false;
  };
  static Opening open(appcore::AppModel& model, const std::optional<UUID>& blockID,
                      std::optional<domain::BlockTemplate> blockTemplate);
  BlockEditorDraft(appcore::AppModel& model, Opening opening);

  appcore::AppModel& model_;
  std::optional<domain::Block> original_;
  std::vector<Connection> forwards_;
};

}  // namespace vossa::features
