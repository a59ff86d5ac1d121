#pragma once
// What the user is doing at the machine, as one stream of events for screen time: which
// application comes to the front, when the last keyboard or mouse input happened, and when the
// machine or its screens sleep, wake, lock or unlock. It keeps no history and counts nothing.
//
// Sources: the workspace's activation, sleep, screens-asleep, wake and screens-awake
// notifications, the session's lock and unlock, and a look at the input layer's idle time every
// `inputInterval` seconds (tolerance a quarter of it). Main thread only.

#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>
#include <Platform/Input.h>
#include <Platform/SessionEvents.h>
#include <Platform/Workspace.h>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace vossa::blocking {

class ActivitySampler {
 public:
  // One sampled fact with the date it describes.
  class Event {
   public:
    struct Frontmost {
      std::optional<std::string> bundleID;
      Date date;
      bool operator==(const Frontmost&) const = default;
    };
    struct Input {
      Date date;
      bool operator==(const Input&) const = default;
    };
    struct Sleep {
      Date date;
      bool operator==(const Sleep&) const = default;
    };
    struct Wake {
      Date date;
      bool operator==(const Wake&) const = default;
    };
    struct Locked {
      Date date;
      bool operator==(const Locked&) const = default;
    };
    struct Unlocked {
      Date date;
      bool operator==(const Unlocked&) const = default;
    };
    using Value = std::variant<Frontmost, Input, Sleep, Wake, Locked, Unlocked>;

    // From any case: Event::Sleep{date}.
    template <typename Case>
      requires std::is_constructible_v<Value, Case>
    Event(Case value) : value_(std::move(value)) {}
    const Value& value() const { return value_; }
    Date date() const;
    bool operator==(const Event&) const = default;

   private:
    Value value_;
  };

  using Handler = std::function<void(const Event&)>;
  using Clock = std::function<Date()>;

  ActivitySampler(TimeInterval inputInterval, MainExecutor& executor, platform::Workspace& workspace,
                  platform::SessionEvents& session, platform::Input& input, Clock now = Date::now);
  ~ActivitySampler() = default;
  ActivitySampler(const ActivitySampler&) = delete;
  ActivitySampler& operator=(const ActivitySampler&) = delete;

  // Stops any earlier start, takes the handler, subscribes to the seven notifications, reports
  // the frontmost application, runs the input check once and starts the periodic check.
  void start(Handler handler);
  // Drops every subscription, the timer and the handler; lastInputReported stays.
  void stop();
  // The input check: reports `input` when the last input lies 1 s or more from the last one
  // reported (or none was reported), moving lastInputReported even without a handler.
  void sampleInput();

  // Seconds since the last keyboard or mouse input, from the input layer.
  TimeInterval secondsSinceInput() const { return input_.secondsSinceInput(); }

  // The notices it listens to, for others who follow the same ones (the resting idle orbs).
  platform::Workspace& workspace() const { return workspace_; }
  platform::SessionEvents& session() const { return session_; }

  TimeInterval inputInterval() const { return inputInterval_; }
  std::optional<Date> lastInputReported() const { return lastInputReported_; }
  bool isActive() const { return handler_ != nullptr; }

 private:
  void send(const Event& event);

  TimeInterval inputInterval_;
  MainExecutor& executor_;
  platform::Workspace& workspace_;
  platform::SessionEvents& session_;
  platform::Input& input_;
  Clock now_;
  Handler handler_;
  std::vector<Connection> observers_;
  TimerHandle timer_;
  std::optional<Date> lastInputReported_;
};

}  // namespace vossa::blocking
