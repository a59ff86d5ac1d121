/*
 * Answers the system's queries for lists and Blocks, and makes the entity snapshots it shows. Each
 * query passes a small reader to answerFromModel, which waits for the shared services and then
 * runs the reader on their model. The entities hold their own copies of id, name and symbol, so
 * later changes to the model do not reach them.
 */
#include <VossaIntents/IntentEntities.h>

#include <VossaIntents/IntentServices.h>

#include <DomainModel/RawValue.h>

#include <utility>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

// Waits for the intent services, then answers with what `read` makes of their model; a failed
// wait is the answer.
template <class Entity, class Read>
Waiting answerFromModel(MainExecutor& executor, EntitiesDone<Entity> done, Read read) {
  // The reader runs when the wait ends, so it sees the model as it is then, not as it was when the
  // query was made. The ids are moved into the reader because the caller's may be gone by that
  // time.
  return IntentServices::awaitShared(
      executor, [done = std::move(done), read = std::move(read)](IntentServices::SharedAnswer answer) {
        if (!answer) return done(unexpected(answer.error()));
        done(EntitiesAnswer<Entity>(read((*answer)->model)));
      });
}

}  // namespace VOSSA_FILE
}  // namespace

ListEntity ListEntity::from(const domain::AppList& list) {
  return {list.id, list.name, std::string(domain::rawValue(list.look.symbol))};
}

BlockEntity BlockEntity::from(const domain::Block& block) {
  return {block.id, block.name, std::string(domain::rawValue(block.look.symbol))};
}

TodayNumbersEntity TodayNumbersEntity::from(const appcore::AppModel& model) {
  domain::DayCounts today = model.today();
  // The sentence comes from the model and the counts from the day's record, so this must run while
  // neither can change, on the main thread.
  return {today.breaths, today.minutesBreathed(), today.stayedOff, model.todaysNumbersLine()};
}

Waiting ListQuery::entities(MainExecutor& executor, std::vector<UUID> ids, EntitiesDone<ListEntity> done) {
  return VOSSA_FILE::answerFromModel<ListEntity>(
      executor, std::move(done), [ids = std::move(ids)](const appcore::AppModel& model) {
        domain::AppListsByID byID = model.listsByID();
        std::vector<ListEntity> out;
        // Walking the request rather than the map keeps its order: for B, X, A with X unknown the
        // answer is B, A. An id given twice is answered twice.
        for (const UUID& id : ids) {
          if (auto it = byID.find(id); it != byID.end()) out.push_back(ListEntity::from(it->second));
        }
        return out;
      });
}

Waiting ListQuery::suggestedEntities(MainExecutor& executor, EntitiesDone<ListEntity> done) {
  return VOSSA_FILE::answerFromModel<ListEntity>(executor, std::move(done), [](const appcore::AppModel& model) {
    std::vector<ListEntity> out;
    for (const auto& list : *model.lists) out.push_back(ListEntity::from(list));
    return out;
  });
}

Waiting BlockQuery::entities(MainExecutor& executor, std::vector<UUID> ids, EntitiesDone<BlockEntity> done) {
  return VOSSA_FILE::answerFromModel<BlockEntity>(
      executor, std::move(done), [ids = std::move(ids)](const appcore::AppModel& model) {
        const std::vector<domain::Block>& blocks = *model.blocks;
        std::vector<BlockEntity> out;
        for (const UUID& id : ids) {
          for (const auto& block : blocks) {
            if (block.id == id) {
              out.push_back(BlockEntity::from(block));
              // Stops at the first Block with this id; without it, Blocks sharing an id would all
              // be added for one request.
              break;
            }
          }
        }
        return out;
      });
}

Waiting BlockQuery::suggestedEntities(MainExecutor& executor, EntitiesDone<BlockEntity> done) {
  return VOSSA_FILE::answerFromModel<BlockEntity>(executor, std::move(done), [](const appcore::AppModel& model) {
    std::vector<BlockEntity> out;
    for (const auto& block : *model.blocks) out.push_back(BlockEntity::from(block));
    return out;
  });
}

}  // namespace vossa::app
