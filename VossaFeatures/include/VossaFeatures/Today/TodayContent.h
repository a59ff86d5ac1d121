#pragma once
// Everything the Today section shows, worked out from the app model in one pass: the greeting,
// today's date, what blocks now (or comes next), the day's tallies, one row per Block that belongs
// to today, today's screen time with a sentence comparing it with a usual day, and the apps the
// time went to.
//
// A plain value with no behaviour: the Today view builds a new one whenever the model changes and
// hands its parts to its cards. The builder works at the wall date of the model's `now`, counts
// days and hours in the environment's calendar and writes every text in the interface's locale
// (Phrasing::locale: the environment's locale when it speaks the interface's language) and the
// calendar's time zone. It stores nothing and changes nothing in the model. Main thread only.
//
// Names: TodayContent.init(model:) is TodayContent(model). Cases whose payload struct would take
// the name of another type carry the suffix Case (Now::FocusFilterCase, DayRow::Tag::ModeCase and
// NowCase).

#include <DomainModel/AppID.h>
#include <DomainModel/DayCounts.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/Look.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/UnlockGrant.h>
#include <Foundation/Date.h>
#include <Foundation/UUID.h>
#include <VossaDesign/Palette.h>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

struct TodayContent {
  // What blocks now, or what comes next. No equality of its own.
  class Now {
   public:
    // One or more Blocks block now.
    struct Blocks {
      std::vector<std::string> names;  // the running Blocks, earliest start first
      UUID blockID;                    // the primary Block
      domain::Look look;               // its look; periwinkle and sun once the Block is gone
      domain::Strictness strictness = domain::Strictness::gentle;
      Date start;  // the start of the primary Block's run, else the build's moment
      Date until;  // the Ultra Hard commitment's end when one holds the run, else the Blocks' latest end
      std::optional<domain::UnlockGrant> unlock;  // the latest open unlock of any target
    };
    // A focus session blocks now.
    struct Focus {
      domain::FocusSession session;
      std::vector<std::string> lists;  // the names of its lists that still exist, in its order
    };
    // The system Focus filter blocks now.
    struct FocusFilterCase {
      std::string name;
      std::vector<std::string> lists;
      domain::Strictness strictness = domain::Strictness::gentle;
    };
    // Nothing blocks; a Block starts within a week.
    struct Next {
      std::string name;
      domain::Look look;
      Date startsAt;
    };
    // The user has no Block at all.
    struct NoBlocks {};
    // Blocks exist, but nothing blocks and no enabled Block starts within seven days.
    struct NothingThisWeek {};
    using Value = std::variant<Blocks, Focus, FocusFilterCase, Next, NoBlocks, NothingThisWeek>;

    // From one case's payload: Now now = Now::NoBlocks{};
    template <class Case>
      requires std::is_constructible_v<Value, Case&&> && (!std::is_same_v<std::remove_cvref_t<Case>, Now>)
    Now(Case&& payload) : value_(std::forward<Case>(payload)) {}  // NOLINT(google-explicit-constructor)

    const Value& value() const { return value_; }
    // The payload when the case is that one, else null: now.as<TodayContent::Now::Blocks>().
    template <class Case>
    const Case* as() const {
      return std::get_if<Case>(&value_);
    }

   private:
    Value value_;
  };

  // One Block of today.
  struct DayRow {
    // Where the Block stands today.
    class Tag {
     public:
      // Still to come today, with the strictness the Block has at the build's moment.
      struct ModeCase {
        domain::Strictness strictness = domain::Strictness::gentle;
        bool operator==(const ModeCase&) const = default;
      };
      // Blocking now.
      struct NowCase {
        bool operator==(const NowCase&) const = default;
      };
      // Its window today is over.
      struct Done {
        bool operator==(const Done&) const = default;
      };
      // Ended before its window was over.
      struct EndedEarly {
        bool operator==(const EndedEarly&) const = default;
      };
      using Value = std::variant<ModeCase, NowCase, Done, EndedEarly>;

      Tag(Value value) : value_(value) {}  // NOLINT(google-explicit-constructor)
      static Tag mode(domain::Strictness strictness) { return Tag(ModeCase{strictness}); }
      static Tag now() { return Tag(NowCase{}); }
      static Tag done() { return Tag(Done{}); }
      static Tag endedEarly() { return Tag(EndedEarly{}); }

      const Value& value() const { return value_; }
      template <class Case>
      const Case* as() const {
        return std::get_if<Case>(&value_);
      }
      bool operator==(const Tag&) const = default;

     private:
      Value value_;
    };

    UUID id;                // the Block's
    std::string name;       // the Block's
    design::IdentityTone tone = design::IdentityTone::lavender;  // the Block's colour
    std::string span;       // its daily window as shown: "All day", "09:00 – 17:00"
    std::string spoken;     // as read aloud: "All day", "09:00 to 17:00"
    Tag tag = Tag::done();

    bool operator==(const DayRow&) const = default;
  };

  // One app of today's screen time.
  struct AppRow {
    domain::AppID id;
    std::string name;     // the installed app's name, else the name the model gives the app
    double seconds = 0;   // of use today
    double share = 0;     // seconds over the first (largest) row's: 1 for the first row, 0 to 1 after
  };

  // The content of the model at the wall date of its `now`. Never fails, changes nothing.
  explicit TodayContent(const appcore::AppModel& model);

  std::string greeting;           // by the hour; the first-day form on the day of the first use
  std::string date;               // weekday, day and month ("Monday, 12 October" in en_GB)
  Now now;
  domain::DayCounts counts;       // AppModel::today
  std::vector<DayRow> day;        // today's Blocks, earliest start first
  double screenTime = 0;          // AppModel::screenTimeToday
  std::string screenTimeLine;     // the sentence under the screen-time figure
  std::vector<AppRow> apps;       // at most four, most used first
};

}  // namespace vossa::features
