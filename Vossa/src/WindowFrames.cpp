/*
 * Turns a window's geometry into a short text in the defaults and back, and decides when to write
 * it. An event filter on the window drives the saving: moves and resizes start a settle timer
 * whose timeout saves, while hiding saves at once. Restoring parses the text strictly and applies
 * it only if it touches a present screen. The autosave is a child of the window it watches, so the
 * two go away together; the defaults are held by reference and must outlive both.
 */
#include "WindowFrames.h"

#include <Foundation/Numbers.h>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <array>
#include <cstdint>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

// These bounds make the casts to int in savedFrame() lossless and keep corner plus size, at most
// 1100000, far from overflow.
constexpr std::int64_t kMaxSide = 100000;
constexpr std::int64_t kMaxCorner = 1000000;
// How long the frame must stay still before a move or resize is written.
constexpr int kSettleMilliseconds = 500;

}  // namespace VOSSA_FILE
}  // namespace

std::optional<QRect> savedFrame(const UserDefaults& defaults, std::string_view name) {
  const auto text = defaults.string(name);
  if (!text) return std::nullopt;
  std::array<std::int64_t, 4> n{};
  std::string_view rest = *text;
  for (std::size_t i = 0; i < n.size(); ++i) {
    const auto space = rest.find(' ');
    const bool last = i + 1 == n.size();
    // The first three numbers must be followed by a space and the fourth must not: "1 2 3" fails
    // at i = 2, "1 2 3 4 5" at i = 3.
    if (last != (space == std::string_view::npos)) return std::nullopt;
    const auto value = readInteger(rest.substr(0, space));
    if (!value) return std::nullopt;
    n[i] = *value;
    if (!last) rest.remove_prefix(space + 1);
  }
  for (int i : {0, 1})
    if (n[i] < -VOSSA_FILE::kMaxCorner || n[i] > VOSSA_FILE::kMaxCorner) return std::nullopt;
  for (int i : {2, 3})
    if (n[i] <= 0 || n[i] > VOSSA_FILE::kMaxSide) return std::nullopt;
  return QRect(static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]), static_cast<int>(n[3]));
}

void saveFrame(UserDefaults& defaults, std::string_view name, const QRect& frame) {
  const std::string text = std::to_string(frame.x()) + " " + std::to_string(frame.y()) + " " +
                           std::to_string(frame.width()) + " " + std::to_string(frame.height());
  if (defaults.string(name) != text) defaults.set(name, std::string_view(text));
}

FrameAutosave::FrameAutosave(QWidget* window, UserDefaults& defaults, std::string name)
    : QObject(window), window_(window), defaults_(defaults), name_(std::move(name)) {
  settle_.setSingleShot(true);
  settle_.setInterval(VOSSA_FILE::kSettleMilliseconds);
  connect(&settle_, &QTimer::timeout, this, [this] {
    // A hidden window was already saved by its Hide event.
    if (window_->isVisible()) save();
  });
  window_->installEventFilter(this);
}

bool FrameAutosave::restore() {
  const auto frame = savedFrame(defaults_, name_);
  if (!frame) return false;
  // A frame on a screen that is no longer there would open the window out of reach.
  bool onAScreen = false;
  // Any overlap is enough, so a window lying partly off a screen still returns to its place.
  for (const QScreen* screen : QGuiApplication::screens())
    onAScreen = onAScreen || screen->geometry().intersects(*frame);
  if (!onAScreen) return false;
  window_->setGeometry(*frame);
  return true;
}

void FrameAutosave::save() { saveFrame(defaults_, name_, window_->geometry()); }

bool FrameAutosave::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::Hide:
        // The save below covers whatever the timer was waiting to write.
        settle_.stop();
        save();
        break;
      case QEvent::Move:
      case QEvent::Resize:
        // Starting a running timer begins its wait again, so a long drag is written once, after
        // its last event. Geometry set before the window shows, as by restore(), starts nothing.
        if (window_->isVisible()) settle_.start();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vossa::app
