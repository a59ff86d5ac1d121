#include <VossaBreathing/VoiceOverAnnouncer.h>

#include <Platform/BusConnection.h>

#include <QAccessible>
#include <QCoreApplication>

#include <systemd/sd-bus.h>

namespace vossa::breathing {

namespace {
namespace VOSSA_FILE {

constexpr const char* kA11yService = "org.a11y.Bus";
constexpr const char* kA11yPath = "/org/a11y/bus";
constexpr const char* kStatusInterface = "org.a11y.Status";

// True only for a reply holding the Boolean true.
bool screenReaderRuns(sd_bus_message* reply) {
  if (sd_bus_message_is_method_error(reply, nullptr)) return false;
  int value = 0;
  return sd_bus_message_read(reply, "v", "b", &value) >= 0 && value != 0;
}

}  // namespace VOSSA_FILE
}  // namespace

// One question on its way, and what to do with its answer.
struct ScreenReaderAnnouncer::Question {
  ScreenReaderAnnouncer* announcer = nullptr;
  std::function<void(bool)> answer;
  sd_bus_slot* slot = nullptr;
};

ScreenReaderAnnouncer::ScreenReaderAnnouncer(MainExecutor& executor) : executor_(executor) {}

ScreenReaderAnnouncer::~ScreenReaderAnnouncer() {
  // Answers still to come are dropped with their slots.
  for (Question& question : questions_) sd_bus_slot_unref(question.slot);
}

namespace {
namespace VOSSA_FILE {
void post(const QString& text, AnnouncementPriority priority) {
  QObject* application = QCoreApplication::instance();
  if (!application) return;
  AnnouncementEvent event(application, text, priority);
  QAccessible::updateAccessibility(&event);
}
}  // namespace VOSSA_FILE
}  // namespace

void ScreenReaderAnnouncer::say(const QString& text, AnnouncementPriority priority, bool whileScreenReaderRuns) {
  if (text.isEmpty()) return;
  if (!whileScreenReaderRuns) {
    VOSSA_FILE::post(text, priority);
    return;
  }
  ask([text, priority](bool runs) {
    if (runs) VOSSA_FILE::post(text, priority);
  });
}

void ScreenReaderAnnouncer::ask(std::function<void(bool runs)> answer) {
  if (!answer) return;
  if (!bus_ || !bus_->isOpen()) {
    auto shared = platform::BusConnection::shared(platform::BusConnection::Bus::session, executor_);
    if (!shared) {
      answer(false);
      return;
    }
    bus_ = *shared;
  }
  sd_bus_message* message = nullptr;
  if (sd_bus_message_new_method_call(bus_->bus(), &message, VOSSA_FILE::kA11yService, VOSSA_FILE::kA11yPath,
                                     "org.freedesktop.DBus.Properties", "Get") < 0) {
    answer(false);
    return;
  }
  // Asking must not start the launcher: no launcher running means no screen reader.
  sd_bus_message_set_auto_start(message, 0);
  auto answered = [](sd_bus_message* reply, void* data, sd_bus_error*) -> int {
    auto* question = static_cast<Question*>(data);
    const std::function<void(bool)> give = std::move(question->answer);
    const bool runs = VOSSA_FILE::screenReaderRuns(reply);
    sd_bus_slot_unref(question->slot);  // sd-bus holds it until this returns
    question->announcer->questions_.remove_if([question](const Question& q) { return &q == question; });
    give(runs);
    return 0;
  };
  auto& question = questions_.emplace_back(Question{this, std::move(answer), nullptr});
  int r = sd_bus_message_append(message, "ss", VOSSA_FILE::kStatusInterface, "ScreenReaderEnabled");
  if (r >= 0)
    r = sd_bus_call_async(bus_->bus(), &question.slot, message, answered, &question,
                          std::uint64_t{statusTimeoutMs} * 1000);
  sd_bus_message_unref(message);
  if (r < 0) {
    const std::function<void(bool)> give = std::move(question.answer);
    questions_.pop_back();
    give(false);
    return;
  }
  bus_->flushSoon();
}

VoiceOverAnnouncer::VoiceOverAnnouncer(MainExecutor& executor, Words words)
    : announcer_(executor), words_(std::move(words)) {}

void VoiceOverAnnouncer::announce(BreathCue cue) {
  if (cue == BreathCue::none || !words_) return;
  // The words of this cue, taken now: the answer may come after the next phase began.
  announcer_.say(QString::fromStdString(words_(cue)), AnnouncementPriority::medium, true);
}

}  // namespace vossa::breathing
