#pragma once
// A store that keeps everything in memory for the life of the object and writes nothing anywhere.
// Used for seeded demonstration runs and, empty, when the database cannot be opened.
//
// Blocks, lists and events are held as values and never encoded; keyed values are held as the JSON
// made by StoreCoding. The log is kept in ascending date order, except that updateBreath replaces
// an event in place without moving it: it matches a breath event by its record's id alone.

#include <VossaData/VossaStore.h>

#include <map>
#include <string>
#include <vector>

namespace vossa::data {

class InMemoryStore final : public VossaStore {
 public:
  // `init(blocks:lists:events:)`: a later Block or list with an id already given replaces the
  // earlier one; the events are sorted by date. The keyed values start empty.
  explicit InMemoryStore(std::vector<domain::Block> blocks = {}, std::vector<domain::AppList> lists = {},
                         std::vector<domain::ActivityEvent> events = {});

  std::vector<domain::Block> loadBlocks() override;
  void save(const domain::Block& block) override;
  void deleteBlock(const UUID& id) override;
  std::vector<domain::AppList> loadLists() override;
  void save(const domain::AppList& list) override;
  void deleteList(const UUID& id) override;
  std::vector<domain::ActivityEvent> events(Date since) override;
  void append(const domain::ActivityEvent& event) override;
  void updateBreath(const domain::BreathRecord& record) override;
  void pruneEvents(Date before) override;
  void eraseEverything() override;

 protected:
  std::optional<std::string> storedJSON(const std::string& name) override;
  void storeJSON(const std::string& name, const std::optional<std::string>& json) override;

 private:
  std::map<UUID, domain::Block> blocks_;
  std::map<UUID, domain::AppList> lists_;
  std::vector<domain::ActivityEvent> log_;
  std::map<std::string, std::string> values_;
};

}  // namespace vossa::data
