#pragma once
// Window frames kept in the user defaults under a window's autosave name, as "x y width height"
// of the window's content area in screen coordinates, so a window opens where the user left it,
// in this run and the next.
//
// Main thread only.

#include <Foundation/UserDefaults.h>

#include <QObject>
#include <QRect>
#include <QTimer>

#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace vossa::app {

// The frame saved under `name`: four whole numbers separated by single spaces, the size positive
// and at most 100000 each way, the corner within +-1000000; anything else gives none.
std::optional<QRect> savedFrame(const UserDefaults& defaults, std::string_view name);
void saveFrame(UserDefaults& defaults, std::string_view name, const QRect& frame);

// Saves the window's frame under `name` whenever it is hidden, and shortly after it moved or
// changed size while visible. The window owns the autosave (its parent).
class FrameAutosave final : public QObject {
 public:
  FrameAutosave(QWidget* window, UserDefaults& defaults, std::string name);

  // Moves the window to its saved frame; false, changing nothing, when none is saved or the frame
  // lies on no screen.
  bool restore();
  void save();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  UserDefaults& defaults_;
  std::string name_;
  QTimer settle_;
};

}  // namespace vossa::app
