/*
 * Computes what a control shows, from the shared snapshot if one can be read and from the moment
 * without a snapshot otherwise. currentValue() reads the file and leaves the choice of content to
 * the subclass's value(); previewValue() takes the same path with no snapshot, so it never touches
 * the file.
 */
#include <VossaWidgets/ControlValues.h>

#include <utility>

namespace vossa::widgets {

// The file is read at once on the main thread, but the completion is posted, so it never runs
// inside this call. The posted task holds the content itself and not the provider, which may be
// gone by then.
void ControlValueProvider::currentValue(ControlValueCompletion completion) const {
  executor_.assertMainThread();
  ControlContent content = value(source_.file.read());
  executor_.post([completion = std::move(completion), content = std::move(content)]() mutable {
    if (completion) completion(std::move(content));
  });
}

ControlContent BreatheValue::previewValue() const { return value(std::nullopt); }

ControlContent BreatheValue::value(const std::optional<shared::WidgetSnapshot>& snapshot) const {
  if (snapshot) return ControlContent::breathe(snapshot->breathe);
  // The breath of the moment without a snapshot: one minute of "calm".
  return ControlContent::breathe(shared::WidgetMoment::withoutSnapshot(source().now(), source().calendar()).breathe);
}

ControlContent FocusValue::previewValue() const { return value(std::nullopt); }

ControlContent FocusValue::value(const std::optional<shared::WidgetSnapshot>& snapshot) const {
  const Date now = source().now();
  const Calendar calendar = source().calendar();
  if (snapshot) return ControlContent::focus(snapshot->moment(now, calendar));
  return ControlContent::focus(shared::WidgetMoment::withoutSnapshot(now, calendar));
}

}  // namespace vossa::widgets
