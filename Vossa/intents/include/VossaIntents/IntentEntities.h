#pragma once
// The values the system shows and keeps for intents: an app list or a Block (a snapshot made when
// a query runs; only its id is used later), today's numbers (returned, never looked up), and the
// two queries that resolve and suggest lists and Blocks from the running application's model.
//
// The queries first wait for the intent services (IntentServices::awaitShared) and fail as that
// wait does; they answer through `done`, exactly once, on the main thread.

#include <VossaIntents/IntentAnswer.h>

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/UUID.h>
#include <SharedState/IntentHosting.h>
#include <VossaAppCore/AppModel.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::app {

// How the system shows one entity.
struct DisplayRepresentation {
  std::string title;
  std::optional<std::string> subtitle;
  // A system symbol name, shown untinted.
  std::optional<std::string> image;
  bool operator==(const DisplayRepresentation&) const = default;
};

// One app list: its id, its name and the symbol name of its look.
struct ListEntity {
  static constexpr std::string_view typeDisplayName = "List";

  UUID id;
  std::string name;
  std::string symbol;

  static ListEntity from(const domain::AppList& list);
  DisplayRepresentation displayRepresentation() const { return {name, std::nullopt, symbol}; }
  bool operator==(const ListEntity&) const = default;
};

// One Block, the same three.
struct BlockEntity {
  static constexpr std::string_view typeDisplayName = "Block";

  UUID id;
  std::string name;
  std::string symbol;

  static BlockEntity from(const domain::Block& block);
  DisplayRepresentation displayRepresentation() const { return {name, std::nullopt, symbol}; }
  bool operator==(const BlockEntity&) const = default;
};

// Today's numbers and the line that says them. A new value is all zeros with an empty sentence.
struct TodayNumbersEntity {
  static constexpr std::string_view typeDisplayName = "Today’s Numbers";
  static constexpr std::string_view breathsTitle = "Breaths";
  static constexpr std::string_view minutesBreathedTitle = "Minutes breathed";
  static constexpr std::string_view stayedOffTitle = "Stayed off";

  std::int64_t breaths = 0;
  std::int64_t minutesBreathed = 0;  // seconds breathed / 60, halves away from zero
  std::int64_t stayedOff = 0;
  std::string sentence;

  // Today's counts of the model and its today's-numbers line.
  static TodayNumbersEntity from(const appcore::AppModel& model);
  DisplayRepresentation displayRepresentation() const { return {sentence, std::nullopt, std::nullopt}; }
  bool operator==(const TodayNumbersEntity&) const = default;
};

template <class Entity>
using EntitiesAnswer = Expected<std::vector<Entity>, IntentFailure>;
template <class Entity>
using EntitiesDone = std::function<void(EntitiesAnswer<Entity>)>;
using Waiting = std::shared_ptr<shared::IntentHosting::Looking>;

// The lists: resolved by id (unknown ids dropped, the request's order kept) and suggested (all
// lists in the model's order, empty and ready-made ones too). The picker's options are the
// suggestions. Cancelling the returned wait answers IntentCancelled.
struct ListQuery {
  static Waiting entities(MainExecutor& executor, std::vector<UUID> ids, EntitiesDone<ListEntity> done);
  static Waiting suggestedEntities(MainExecutor& executor, EntitiesDone<ListEntity> done);
};

// The Blocks, the same way (the first Block with each id; enabled or not).
struct BlockQuery {
  static Waiting entities(MainExecutor& executor, std::vector<UUID> ids, EntitiesDone<BlockEntity> done);
  static Waiting suggestedEntities(MainExecutor& executor, EntitiesDone<BlockEntity> done);
};

}  // namespace vossa::app
