#include <VossaFeatures/Lists/ListEditorDraft.h>

#include "ForwardChanges.h"
#include "SourceEndTime.h"

#include <DomainModel/EditPolicy.h>
#include <DomainModel/Look.h>
#include <DomainModel/Websites.h>
#include <Foundation/Text.h>

#include <algorithm>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

// The pieces joined by `separator`.
std::string joined(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string out;
  for (const std::string& piece : pieces) {
    if (!out.empty()) out += separator;
    out += piece;
  }
  return out;
}

// What the text left in the field may have meant: its pieces, cut at white space and ",", joined
// with "." ("example com" was "example.com"), when that is a website; none for a single piece.
std::optional<std::string> suggestionFor(std::string_view text) {
  std::vector<std::string> pieces;
  std::u32string piece;
  for (char32_t c : text::scalars(text)) {
    if (text::isWhitespace(c) || c == U',') {
      if (!piece.empty()) pieces.push_back(text::utf8(piece));
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) pieces.push_back(text::utf8(piece));
  if (pieces.size() < 2) return std::nullopt;
  return domain::Websites::clean(joined(pieces, "."));
}

bool isBlank(std::string_view text) { return text::trimmingWhitespaceAndNewlines(text).empty(); }

}  // namespace VOSSA_FILE
}  // namespace

ListEditorDraft::Opening ListEditorDraft::open(appcore::AppModel& model, const std::optional<UUID>& listID) {
  if (listID) {
    if (std::optional<domain::AppList> stored = model.list(*listID)) return Opening{stored, *stored};
  }
  return Opening{std::nullopt,
                 domain::AppList(UUID(), "", domain::Look{domain::IdentityColor::periwinkle, domain::IdentitySymbol::mail},
                                 std::nullopt, {}, {}, {}, model.now->wall)};
}

ListEditorDraft::ListEditorDraft(appcore::AppModel& model, std::optional<UUID> listID,
                                 std::optional<std::string> website)
    : ListEditorDraft(model, open(model, listID), std::move(website)) {}

ListEditorDraft::ListEditorDraft(appcore::AppModel& model, Opening opening, std::optional<std::string> website)
    : list(std::move(opening.working)),
      websiteText(std::move(website).value_or(std::string())),
      model_(model),
      original_(std::move(opening.original)) {
  forwardChanges(list, changed, forwards_);
  forwardChanges(websiteText, changed, forwards_);
  forwardChanges(invalidEntry, changed, forwards_);
  forwardChanges(suggestion, changed, forwards_);
  forwardChanges(overflow, changed, forwards_);
  forwardChanges(showsProblems, changed, forwards_);
  forwardChanges(refusal, changed, forwards_);
}

bool ListEditorDraft::storedListIsGuarded(bool withFocusFilter) const {
  if (!original_) return false;
  return domain::EditPolicy::listIsGuarded(*original_, *model_.blocks, *model_.focus, *model_.now,
                                           model_.env().calendar(), *model_.runs,
                                           withFocusFilter ? *model_.focusFilter : std::optional<domain::FocusFilter>());
}

std::optional<ListEditorDraft::GuardNote> ListEditorDraft::guardNote() const {
  if (!storedListIsGuarded(false)) return std::nullopt;
  const UUID& id = original_->id;
  auto names = [&id](const std::vector<UUID>& ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  for (const domain::ActiveSource& source : model_.plan->sources()) {
    bool uses = false;
    if (const auto* b = source.kind.asBlock()) {
      std::optional<domain::Block> holder = model_.block(b->id);
      uses = holder && names(holder->listIDs);
    } else {
      uses = model_.focus->has_value() && names((*model_.focus)->listIDs);
    }
    if (uses) return GuardNote{source.name, sourceEndTime(source, model_.env())};
  }
  // Guarded, yet no running source names it (its occurrence was ended early, say): still locked.
  return GuardNote{};
}

bool ListEditorDraft::heldByFocusFilter() const { return storedListIsGuarded(true) && !storedListIsGuarded(false); }

void ListEditorDraft::commitWebsites() {
  domain::Websites::Parsed parsed = domain::Websites::parse(*websiteText);
  domain::Websites::MergeResult merged = domain::Websites::merge(list->websites, parsed.domains, domain::Websites::cap);
  list.modify([&](domain::AppList& l) { l.websites = std::move(merged.merged); });
  overflow.set(static_cast<int>(merged.overflow.size()));
  if (!parsed.rejected.empty()) {
    // Only the pieces that are not websites stay in the field.
    std::string left = VOSSA_FILE::joined(parsed.rejected, " ");
    std::optional<std::string> meant = VOSSA_FILE::suggestionFor(left);
    websiteText.set(std::move(left));
    invalidEntry.set(true);
    suggestion.set(std::move(meant));
  } else {
    websiteText.set(std::string());
    invalidEntry.set(false);
    suggestion.set(std::nullopt);
  }
}

void ListEditorDraft::add(const appcore::InstalledApp& app) {
  list.modify([&](domain::AppList& l) { l.add(app.ref()); });
}

void ListEditorDraft::removeWebsite(const std::string& website) {
  // Held by a running source (guardNote) or by the Focus filter alone (heldByFocusFilter): the
  // model would refuse the save, so the removal is not even made.
  if (storedListIsGuarded(true)) return;
  list.modify([&](domain::AppList& l) { std::erase(l.websites, website); });
}

void ListEditorDraft::resetToDefault() {
  list.modify([](domain::AppList& l) { l.resetWebsitesToDefault(); });
  list.modify([](domain::AppList& l) { l.resetAppsToDefault(); });
}

bool ListEditorDraft::save() {
  showsProblems.set(true);
  if (!VOSSA_FILE::isBlank(*websiteText)) commitWebsites();
  // An empty name or a piece that is not a website leaves an earlier refusal as it was.
  if (VOSSA_FILE::isBlank(list->name)) return false;
  if (*invalidEntry) return false;

  domain::AppList toStore = *list;
  toStore.name = text::trimmingWhitespaceAndNewlines(toStore.name);
  if (appcore::EditResult stored = model_.save(toStore); !stored) {
    refusal.set(stored.error());
    return false;
  }
  refusal.set(std::nullopt);
  return true;
}

}  // namespace vossa::features
