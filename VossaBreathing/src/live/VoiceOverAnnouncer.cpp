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

// One question on its way: the words to say when the answer is yes.
struct VoiceOverAnnouncer::Question {
  VoiceOverAnnouncer* announcer = nullptr;
  QString text;
  sd_bus_slot* slot = nullptr;
};

VoiceOverAnnouncer::VoiceOverAnnouncer(MainExecutor& executor, Words words)
    : executor_(executor), words_(std::move(words)) {}

VoiceOverAnnouncer::~VoiceOverAnnouncer() {
  // Answers still to come are dropped with their slots.
  for (Question& question : questions_) sd_bus_slot_unref(question.slot);
}

void VoiceOverAnnouncer::announce(BreathCue cue) {
  if (cue == BreathCue::none || !words_) return;
  // The words of this cue, taken now: the answer may come after the next phase began.
  const QString text = QString::fromStdString(words_(cue));
  if (text.isEmpty()) return;

  if (!bus_ || !bus_->isOpen()) {
    auto shared = platform::BusConnection::shared(platform::BusConnection::Bus::session, executor_);
    if (!shared) return;
    bus_ = *shared;
  }
  sd_bus_message* ask = nullptr;
  if (sd_bus_message_new_method_call(bus_->bus(), &ask, VOSSA_FILE::kA11yService, VOSSA_FILE::kA11yPath,
                                     "org.freedesktop.DBus.Properties", "Get") < 0)
    return;
  // Asking must not start the launcher: no launcher running means no screen reader.
  sd_bus_message_set_auto_start(ask, 0);
  auto answered = [](sd_bus_message* reply, void* data, sd_bus_error*) -> int {
    auto* question = static_cast<Question*>(data);
    const QString words = question->text;
    const bool runs = VOSSA_FILE::screenReaderRuns(reply);
    sd_bus_slot_unref(question->slot);  // sd-bus holds it until this returns
    question->announcer->questions_.remove_if([question](const Question& q) { return &q == question; });
    QObject* application = QCoreApplication::instance();
    if (!runs || !application) return 0;
    AnnouncementEvent event(application, words, AnnouncementPriority::medium);
    QAccessible::updateAccessibility(&event);
    return 0;
  };
  auto& question = questions_.emplace_back(Question{this, text, nullptr});
  int r = sd_bus_message_append(ask, "ss", VOSSA_FILE::kStatusInterface, "ScreenReaderEnabled");
  if (r >= 0)
    r = sd_bus_call_async(bus_->bus(), &question.slot, ask, answered, &question, std::uint64_t{statusTimeoutMs} * 1000);
  sd_bus_message_unref(ask);
  if (r < 0) {
    questions_.pop_back();
    return;
  }
  bus_->flushSoon();
}

}  // namespace vossa::breathing
