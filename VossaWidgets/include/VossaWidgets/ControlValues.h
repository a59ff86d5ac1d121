#pragma once
// The value providers of the two controls: what the breathe button and the focus toggle show, read
// from the widget snapshot when the host shows or reloads them.
//
// previewValue() is the value of the controls' gallery and reads no file. currentValue() reads
// "widgets.json" anew on each call, on the main thread at the moment of the call, and answers
// through its completion exactly once, on a later turn of the main thread (never from inside the
// call). A file that is missing, unreadable, oversized or does not decode gives the fallbacks
// (breathe "1 min · Calm", focus "Off · 50 min"), and nothing is reported. The snapshot's age plays
// no part: the focus toggle shows the moment of the snapshot for the current time.
//
// Names: ControlValueProvider stands for the platform's control value provider protocol;
// currentValue() is currentValue(completion).

#include <VossaWidgetsUI/ControlContent.h>

#include <SharedState/SharedFile.h>
#include <SharedState/WidgetSnapshot.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>

#include <functional>
#include <optional>
#include <utility>

namespace vossa::widgets {

// Where the providers read: the snapshot file, the clock and the calendar, each asked at every call
// (the calendar follows the machine's time zone as it changes).
struct ControlValueSource {
  shared::SharedFile<shared::WidgetSnapshot> file = shared::WidgetSnapshot::file();
  std::function<Date()> now = [] { return Date::now(); };
  std::function<Calendar()> calendar = [] { return Calendar::current(); };
};

using ControlValueCompletion = std::function<void(ControlContent)>;

class ControlValueProvider {
 public:
  ControlValueProvider(MainExecutor& executor, ControlValueSource source)
      : executor_(executor), source_(std::move(source)) {}
  virtual ~ControlValueProvider() = default;

  virtual ControlContent previewValue() const = 0;
  // Main thread only.
  void currentValue(ControlValueCompletion completion) const;

 protected:
  // The value for the snapshot read now (none when it does not read).
  virtual ControlContent value(const std::optional<shared::WidgetSnapshot>& snapshot) const = 0;
  const ControlValueSource& source() const { return source_; }

 private:
  MainExecutor& executor_;
  ControlValueSource source_;
};

// The breathe button: the snapshot's default breath, else one minute of "calm".
class BreatheValue final : public ControlValueProvider {
 public:
  explicit BreatheValue(MainExecutor& executor, ControlValueSource source = {})
      : ControlValueProvider(executor, std::move(source)) {}
  ControlContent previewValue() const override;

 protected:
  ControlContent value(const std::optional<shared::WidgetSnapshot>& snapshot) const override;
};

// The focus toggle: the snapshot's moment for now, else the moment without a snapshot (off, 50
// minutes).
class FocusValue final : public ControlValueProvider {
 public:
  explicit FocusValue(MainExecutor& executor, ControlValueSource source = {})
      : ControlValueProvider(executor, std::move(source)) {}
  ControlContent previewValue() const override;

 protected:
  ControlContent value(const std::optional<shared::WidgetSnapshot>& snapshot) const override;
};

}  // namespace vossa::widgets
