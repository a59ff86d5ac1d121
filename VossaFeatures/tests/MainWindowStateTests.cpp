/*
 * Checks that the observed fields of the main window's state tell their observers only of real
 * changes. A table pairs each field with a check, and all the checks run through one template that
 * writes an equal value, a different one and that one again while counting what is heard. Separate
 * tests cover equality between sheet previews and the nested app drop, whose address must hold
 * while the fields around it change.
 */
#include <VossaFeatures/AppDropState.h>
#include <VossaFeatures/MainWindowView.h>

#include <support/SeededModel.h>

#include <DomainModel/FocusSession.h>
#include <DomainModel/Insights.h>
#include <DomainModel/Strictness.h>
#include <Foundation/Observed.h>
#include <Foundation/UUID.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace vossa;
using namespace vossa::features;
using featuretest::Notifications;

namespace {
namespace VOSSA_FILE {

// A new state holds `initial`; writing it again tells nobody; `other` tells the field's observers
// and the coarse signal once; `sameAsOther` (an equal value made apart) then tells nobody.
template <class T>
void expectObserved(MainWindowState& state, Observed<T>& field, const T& initial, const T& other,
                    const T& sameAsOther) {
  EXPECT_TRUE(field.get() == initial);
  // Both listeners are in place before the first write, so a notification for writing the initial
  // value again would be counted.
  Notifications<T> heard(field);
  int coarse = 0;
  Connection coarseConnection = state.changed.connect([&coarse] { ++coarse; });
  field.set(initial);
  EXPECT_EQ(heard.count, 0);
  field.set(other);
  EXPECT_EQ(heard.count, 1);
  field.set(sameAsOther);
  EXPECT_EQ(heard.count, 1);
  // The coarse count spans all three writes: 1 here means that neither equal write reached the
  // state's own signal.
  EXPECT_EQ(coarse, 1);
}

// Two calls with the same list build two separate but equal setups, which is what `sameAsOther`
// needs.
domain::FocusSetup setup(const UUID& list) {
  return domain::FocusSetup(domain::FocusSession::Duration::long_, {list}, domain::Mode::firm, true, true);
}

TEST(MainWindowState, EachObservedFieldStartsAtItsInitialValueAndTellsOnlyARealChange) {
  // The rows capture both ids by reference, so these must outlive the table.
  const UUID id;
  const UUID list;
  using Id = std::optional<UUID>;
  struct Row {
    const char* field;
    std::function<void(MainWindowState&)> check;
  };
  // The optional fields name T outright, since std::nullopt and a bare value would not let the
  // compiler deduce one common type.
  const std::vector<Row> rows{
      {"draggedList", [&](MainWindowState& s) { expectObserved<Id>(s, s.draggedList, std::nullopt, id, id); }},
      {"focusPrefill",
       [&](MainWindowState& s) {
         expectObserved<std::optional<domain::FocusSetup>>(s, s.focusPrefill, std::nullopt, setup(list), setup(list));
       }},
      {"pendingWebsite",
       [&](MainWindowState& s) {
         // The second string is joined at run time, so only a comparison by content finds the two
         // equal.
         expectObserved<std::optional<std::string>>(s, s.pendingWebsite, std::nullopt, "news.example",
                                                    std::string("news.") + "example");
       }},
      {"deletingBlock", [&](MainWindowState& s) { expectObserved<Id>(s, s.deletingBlock, std::nullopt, id, id); }},
      {"turningOff", [&](MainWindowState& s) { expectObserved<Id>(s, s.turningOff, std::nullopt, id, id); }},
      {"insightsRange",
       [&](MainWindowState& s) {
         expectObserved(s, s.insightsRange, domain::InsightsRange::week, domain::InsightsRange::thirtyDays,
                        domain::InsightsRange::thirtyDays);
       }},
      {"blockDropTarget", [&](MainWindowState& s) { expectObserved<Id>(s, s.blockDropTarget, std::nullopt, id, id); }},
      {"sheetPreview",
       [&](MainWindowState& s) {
         expectObserved<std::optional<SheetPreview>>(s, s.sheetPreview, std::nullopt, SheetPreview::breathAt(0.3),
                                                     SheetPreview::breathAt(0.3));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    // A new state for each row keeps an earlier row's writes out of the next row's counts.
    MainWindowState state;
    row.check(state);
  }
}

TEST(MainWindowState, SheetPreviewsAreEqualOnlyInOneCaseWithEqualPayloads) {
  EXPECT_EQ(SheetPreview::breathAt(0.3), SheetPreview::breathAt(0.3));
  EXPECT_NE(SheetPreview::breathAt(0.3), SheetPreview::breathAt(0.7));
  EXPECT_EQ(SheetPreview::websiteTyped("a.org"), SheetPreview::websiteTyped("a.org"));
  EXPECT_NE(SheetPreview::websiteTyped("a.org"), SheetPreview::websiteTyped("b.org"));
  const std::vector<SheetPreview> bare{SheetPreview::confirm(), SheetPreview::checked(), SheetPreview::nameFocused()};
  for (std::size_t i = 0; i < bare.size(); ++i) {
    // Three cases without a payload give nine pairs, and only the three with i == j may be equal.
    for (std::size_t j = 0; j < bare.size(); ++j) EXPECT_EQ(bare[i] == bare[j], i == j) << i << " " << j;
  }

  // A different preview is a change the state tells.
  MainWindowState state;
  // Set before listening, so the write that counts goes from one preview to another and not from
  // none.
  state.sheetPreview.set(SheetPreview::confirm());
  Notifications<std::optional<SheetPreview>> heard(state.sheetPreview);
  state.sheetPreview.set(SheetPreview::checked());
  EXPECT_EQ(heard.count, 1);
}

TEST(MainWindowState, TheAppDropTellsOnlyARealChangeAndIsNeverReplaced) {
  MainWindowState state;
  AppDropState* const drop = &state.appDrop;
  EXPECT_FALSE(drop->target->has_value());
  EXPECT_FALSE(drop->name->has_value());

  Notifications<std::optional<UUID>> targets(drop->target);
  Notifications<std::optional<std::string>> names(drop->name);
  drop->target.set(std::nullopt);
  drop->name.set(std::nullopt);
  // Counts only go up, so a sum of 0 means that both are 0.
  EXPECT_EQ(targets.count + names.count, 0) << "none over none";

  const UUID row;
  drop->target.set(row);
  drop->name.set("Mail");
  EXPECT_EQ(targets.count, 1);
  EXPECT_EQ(names.count, 1);
  drop->target.set(row);
  drop->name.set(std::string("Ma") + "il");
  EXPECT_EQ(targets.count, 1) << "the key it holds";
  EXPECT_EQ(names.count, 1) << "the name it holds";
  // UUID() makes a key unlike `row`, so the count goes from 1 to 2.
  drop->target.set(UUID());
  EXPECT_EQ(targets.count, 2) << "a new key";

  // Writes each field from the first test's table, to show that none of them swaps the drop object
  // that `drop` points to.
  state.draggedList.set(UUID());
  state.focusPrefill.set(setup(row));
  state.pendingWebsite.set("a.org");
  state.deletingBlock.set(row);
  state.turningOff.set(row);
  state.insightsRange.set(domain::InsightsRange::thirtyDays);
  state.blockDropTarget.set(row);
  state.sheetPreview.set(SheetPreview::nameFocused());
  EXPECT_EQ(&state.appDrop, drop);
  EXPECT_EQ(*state.appDrop.target, drop->target.get());
}

}  // namespace VOSSA_FILE
}  // namespace
