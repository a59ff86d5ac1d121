#include <VossaBreathing/VoiceOverAnnouncer.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

namespace vossa::breathing {

namespace {
namespace VOSSA_FILE {

const QString kA11yService = QStringLiteral("org.a11y.Bus");
const QString kA11yPath = QStringLiteral("/org/a11y/bus");
const QString kStatusInterface = QStringLiteral("org.a11y.Status");

// True only for a reply holding the Boolean true.
bool screenReaderRuns(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("v")) return false;
  const QVariant value = reply.arguments().value(0).value<QDBusVariant>().variant();
  return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
}

}  // namespace VOSSA_FILE
}  // namespace

VoiceOverAnnouncer::VoiceOverAnnouncer(Words words)
    : words_(std::move(words)), context_(std::make_unique<QObject>()) {}

VoiceOverAnnouncer::~VoiceOverAnnouncer() = default;

void announceText(QObject& context, const QString& text, AnnouncementPriority priority, bool whileScreenReaderRuns) {
  if (text.isEmpty()) return;
  const auto post = [text, priority] {
    QObject* application = QCoreApplication::instance();
    if (!application) return;
    AnnouncementEvent event(application, text, priority);
    QAccessible::updateAccessibility(&event);
  };
  if (!whileScreenReaderRuns) {
    post();
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage question = QDBusMessage::createMethodCall(VOSSA_FILE::kA11yService, VOSSA_FILE::kA11yPath,
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("Get"));
  question << VOSSA_FILE::kStatusInterface << QStringLiteral("ScreenReaderEnabled");
  // Asking must not start the launcher: no launcher running means no screen reader.
  question.setAutoStartService(false);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(question, VoiceOverAnnouncer::statusTimeoutMs), &context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context, [watcher, post] {
    watcher->deleteLater();
    if (VOSSA_FILE::screenReaderRuns(watcher->reply())) post();
  });
}

void VoiceOverAnnouncer::announce(BreathCue cue) {
  if (cue == BreathCue::none || !words_) return;
  // The words of this cue, taken now: the answer may come after the next phase began.
  announceText(*context_, QString::fromStdString(words_(cue)), AnnouncementPriority::medium, true);
}

}  // namespace vossa::breathing
