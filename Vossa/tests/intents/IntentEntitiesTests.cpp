/*
 * Checks the entities and options that intents work with: how they are made from the model, looked
 * up by id and shown. The query tests go through answerOf, which starts a query, runs virtual time
 * past the wait for the services and returns the one answer. Queries reach the model through the
 * shared services, so a test registers them first unless it is after the failure. Lists and blocks
 * are placed directly in the model, which fixes the order that suggestions must follow. Today's
 * numbers and the options need no query and are compared directly with the model and the domain's
 * values.
 */
#include "IntentsFixture.h"

#include <VossaIntents/IntentEntities.h>
#include <VossaIntents/IntentOptions.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using domain::IdentitySymbol;
using domain::Look;
using intentstest::IntentsFixture;

// Runs a query to its answer (a little over the 10 s wait at most).
template <class Entity, class Start>
EntitiesAnswer<Entity> answerOf(IntentsFixture& f, Start start) {
  // Eleven seconds of virtual time go past the ten-second limit, so a query whose services never
  // come has also answered by the end.
  std::optional<EntitiesAnswer<Entity>> out;
  int answers = 0;
  auto waiting = start([&](EntitiesAnswer<Entity> answer) {
    ++answers;
    out = std::move(answer);
  });
  f.kit.exec.advance(11);
  EXPECT_EQ(answers, 1);
  // Reached only when no answer came, and then the count above has already failed the test. This
  // value therefore cannot pass for a real cancellation.
  if (!out) return unexpected(IntentFailure(IntentCancelled{}));
  return *out;
}

domain::AppList listWith(std::string name, IdentitySymbol symbol) {
  domain::AppList list = appcore::modeltest::siteList(std::move(name), {"chat.example"});
  list.look.symbol = symbol;
  return list;
}

// Keeps order and repeats, which the tests below rely on.
std::vector<std::string> names(const auto& entities) {
  std::vector<std::string> out;
  for (const auto& e : entities) out.push_back(e.name);
  return out;
}

TEST(IntentQueries, ListsResolveInRequestOrderWithoutTheDeletedOnes) {
  IntentsFixture f;
  f.registerServices();
  const domain::AppList a = listWith("A", IdentitySymbol::chat);
  const domain::AppList b = listWith("B", IdentitySymbol::social);
  appcore::AppModelTestAccess::setLists(*f.model, {a, b});

  auto resolved = answerOf<ListEntity>(f, [&](auto done) {
    // The ids are asked for in the opposite order to the model's, with an unknown one between
    // them. The result is B, A: the request's order, and no gap for the unknown id.
    return ListQuery::entities(f.kit.exec, {b.id, UUID(), a.id}, std::move(done));
  });
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(names(*resolved), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(resolved->at(0).id, b.id);
  EXPECT_EQ(resolved->at(1).displayRepresentation(),
            (DisplayRepresentation{"A", std::nullopt, "bubble.left.and.bubble.right"}));
  // An entity holds the symbol's name as text. Here social gives "bubble.left", and chat gives the
  // longer name expected above.
  EXPECT_EQ(resolved->at(0).symbol, "bubble.left");

  // With no request to follow, suggestions keep the model's order.
  auto suggested = answerOf<ListEntity>(f, [&](auto done) { return ListQuery::suggestedEntities(f.kit.exec, done); });
  ASSERT_TRUE(suggested.has_value());
  EXPECT_EQ(names(*suggested), (std::vector<std::string>{"A", "B"}));

  appcore::AppModelTestAccess::setLists(*f.model, {});
  // Having no lists is a successful answer that is empty, not a failure.
  suggested = answerOf<ListEntity>(f, [&](auto done) { return ListQuery::suggestedEntities(f.kit.exec, done); });
  ASSERT_TRUE(suggested.has_value());
  EXPECT_TRUE(suggested->empty());
}

TEST(IntentQueries, BlocksResolveTheSameWayEnabledOrNot) {
  IntentsFixture f;
  f.registerServices();
  domain::Block work = appcore::modeltest::workBlock(domain::Mode::gentle);
  work.look.symbol = IdentitySymbol::moon;
  domain::Block off = appcore::modeltest::workBlock(domain::Mode::gentle, false, /*enabled=*/false);
  // Both blocks come from the same helper, so one is renamed to tell them apart in the results.
  off.name = "Off";
  appcore::AppModelTestAccess::assign(f.model->blocks, {work, off});

  auto resolved = answerOf<BlockEntity>(f, [&](auto done) {
    // The disabled block is asked for twice and comes back twice, while the unknown id in front is
    // left out: Off, Work, Off.
    return BlockQuery::entities(f.kit.exec, {UUID(), off.id, work.id, off.id}, std::move(done));
  });
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(names(*resolved), (std::vector<std::string>{"Off", "Work", "Off"}));
  EXPECT_EQ(resolved->at(1), (BlockEntity{work.id, "Work", std::string(domain::rawValue(IdentitySymbol::moon))}));

  auto suggested = answerOf<BlockEntity>(f, [&](auto done) { return BlockQuery::suggestedEntities(f.kit.exec, done); });
  ASSERT_TRUE(suggested.has_value());
  EXPECT_EQ(names(*suggested), (std::vector<std::string>{"Work", "Off"}));
}

TEST(IntentQueries, QueriesFailAsTheWaitForTheServicesDoes) {
  IntentsFixture f;
  // Nothing is registered in this test, so the wait runs out and the query passes that failure on.
  auto notReady = answerOf<ListEntity>(f, [&](auto done) { return ListQuery::suggestedEntities(f.kit.exec, done); });
  ASSERT_FALSE(notReady.has_value());
  EXPECT_TRUE(std::holds_alternative<IntentNotReady>(notReady.error()));

  auto cancelled = answerOf<BlockEntity>(f, [&](auto done) {
    // Cancelled before the executor has had a turn. The handle is still returned, because answerOf
    // keeps what the start gives it while time runs.
    auto waiting = BlockQuery::entities(f.kit.exec, {UUID()}, done);
    waiting->cancel();
    return waiting;
  });
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_TRUE(std::holds_alternative<IntentCancelled>(cancelled.error()));
}

TEST(IntentEntities, TodaysNumbersComeFromTheModel) {
  EXPECT_EQ(TodayNumbersEntity{}.displayRepresentation(), (DisplayRepresentation{"", std::nullopt, std::nullopt}));

  IntentsFixture f;
  // Read directly from the model, so no services need to be registered.
  const TodayNumbersEntity today = TodayNumbersEntity::from(*f.model);
  EXPECT_EQ(today.sentence, f.model->todaysNumbersLine());
  EXPECT_EQ(today.breaths, f.model->today().breaths);
  EXPECT_EQ(today.minutesBreathed, f.model->today().minutesBreathed());
  EXPECT_EQ(today.displayRepresentation().title, today.sentence);
}

TEST(IntentOptions, RawValuesTitlesAndWhatEachStandsFor) {
  // Only values in the table make an option.
  EXPECT_EQ(domain::fromRawValue<BreathLengthOption>(2), std::nullopt);
  // The neighbours that fail show how strict the lookup is: 2 is not an offered length, "Calm"
  // differs from its raw value by case, and "settings" is not an offered section.
  EXPECT_EQ(domain::fromRawValue<BreathLengthOption>(3), BreathLengthOption::three);
  EXPECT_EQ(domain::fromRawValue<BreathStyleOption>(std::string_view("Calm")), std::nullopt);
  EXPECT_EQ(domain::fromRawValue<FocusLengthOption>(std::int64_t{50}), FocusLengthOption::fifty);
  EXPECT_EQ(domain::fromRawValue<VossaSectionOption>(std::string_view("settings")), std::nullopt);

  EXPECT_EQ(OptionTitles<FocusModeOption>::typeName, "How firm");
  EXPECT_EQ(optionTitle(BreathLengthOption::one), "1 minute");
  EXPECT_EQ(optionTitle(FocusLengthOption::ninety), "90 minutes");
  EXPECT_EQ(optionTitle(VossaSectionOption::insights), "Insights");
  EXPECT_EQ(optionTitle(BlockSwitchOption::off), "Off");

  // Case by case, each option is the value of the same raw value.
  using D = domain::FocusSession::Duration;
  EXPECT_EQ(breathStyle(BreathStyleOption::ground), domain::BreathStyle::ground);
  EXPECT_EQ(breathLength(BreathLengthOption::five), domain::BreathLength::five);
  // Focus options are named by their minutes and the domain's durations by size, so this pairing
  // cannot be checked by raw value alone: 25 is short_ and 90 is long_.
  EXPECT_EQ(focusDuration(FocusLengthOption::twentyFive), D::short_);
  EXPECT_EQ(focusDuration(FocusLengthOption::ninety), D::long_);
  EXPECT_EQ(mode(FocusModeOption::firm), domain::Mode::firm);
  EXPECT_TRUE(isOn(BlockSwitchOption::on));
  // Goes over every case, so a section added to the options later is checked here as well.
  for (VossaSectionOption option : domain::allCases<VossaSectionOption>()) {
    EXPECT_EQ(domain::rawValue(section(option)), domain::rawValue(option));
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
