#pragma once
// The pictures of a demonstration run (vossa-demo --screenshots DIR).
//
// Once launching finished and the start-up settled, it opens, one at a time through the router,
// the main window, the main window on the Insights section over the week and over 30 days, the
// settings window on each of its panes, the breathe window (on the settings
// record's session, left to breathe a while) and the keyboard-shortcuts window, saving each
// window's own picture and closing it again; for a run whose start-up showed the first-run window
// (the "fresh" seed) that window follows, and stays. Then it saves the whole screen, with the
// pretend applications' windows and their veils, and the 24 frames of the menu-bar orb's
// breathing as one strip, the View and Breathe menus, each opened from the main window's menu bar,
// and last the status item's popover. The files are "<seed>-NN-<what>.png", numbered from 01 in
// that order. After the wide main window come the main window's sheets, each alone: focus, the
// safety check, the ending sheet at its breath and at its question (only when something can be
// ended now), New Block and New List.
//
// When everything is saved the event loop ends with 0; with 1 when a picture could not be taken
// or written (each such file is named on standard error). Main thread only.

#include "AppDelegate.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;
class QWidget;

namespace vossa::demo {

class DemoScreenshots {
 public:
  // `folder` must exist. The delegate must outlive this.
  DemoScreenshots(app::AppDelegate& delegate, std::string folder, std::string seedName);
  ~DemoScreenshots();
  DemoScreenshots(const DemoScreenshots&) = delete;
  DemoScreenshots& operator=(const DemoScreenshots&) = delete;

  // Starts the pictures on a later turn of the event loop.
  void start();

  // The 24 frames of the menu-bar orb's breathing (frame i at breath i / 23) side by side at twice
  // the size, on a light menu bar.
  static QImage glyphStrip();

 private:
  // One step: it runs, then the next waits `pause` milliseconds.
  struct Step {
    std::function<void()> run;
    int pause;
  };
  void runFrom(std::size_t index);
  void waitUntilLaunched();
  void addWindowSteps(const std::string& what, std::function<void()> open, std::function<QWidget*()> window,
                      int settle);
  // Opens the main window and the menu of the bar with that title, saves the open menu's picture
  // and closes the menu.
  void addMenuSteps(const std::string& what, const std::string& title);
  void save(const std::string& what, const QImage& image);
  void finish();

  app::AppDelegate& delegate_;
  std::string folder_;
  std::string seed_;
  int number_ = 0;
  bool failed_ = false;
  std::vector<Step> steps_;
  // The receiver of the timers: gone with this object, so they drop.
  std::unique_ptr<QObject> timers_;
};

}  // namespace vossa::demo
