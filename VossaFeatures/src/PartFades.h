#pragma once
// Parts of a screen fading in or out as one picture each (PartOpacity.h), along a named animation
// on the motion executor (Tween.h): the steps of a pause or of the breathe window coming and going.
// A part faded out to go is hidden and deleted (later) once its fade ends. A part that is fading
// already turns from where it is. Each fade carries a kind, so a screen can count the fades of its
// steps apart from those of its other parts.
//
// Main thread only. The fades stop when the set is destroyed; a part deleted meanwhile is skipped.

#include "PartOpacity.h"

#include <VossaDesign/Motion.h>
#include <VossaDesign/Tween.h>

#include <QPointer>
#include <QWidget>

#include <list>

namespace vossa::features {

class PartFades {
 public:
  PartFades() = default;
  PartFades(const PartFades&) = delete;
  PartFades& operator=(const PartFades&) = delete;
  ~PartFades() { stop(); }

  // Fades `part` from `from` to `to` along `animation`; with `dropAtEnd` it goes once it ends.
  void fade(QWidget* part, double from, double to, const design::Animation& animation, bool dropAtEnd, int kind = 0) {
    // Fades that ended are forgotten (never from inside a fade's own step).
    fades_.remove_if([](const Fade& f) { return !f.running || !f.widget; });
    Fade* fade = nullptr;
    for (Fade& f : fades_)
      if (f.widget == part) fade = &f;
    if (!fade) {
      fade = &fades_.emplace_back();
      fade->widget = part;
    }
    fade->kind = kind;
    fade->running = true;
    fade->tween.run(from, to, animation, [fade, dropAtEnd, to](double value) {
      QWidget* w = fade->widget;
      if (!w) return;
      setPartOpacity(*w, value);
      if (value != to) return;
      fade->running = false;
      if (dropAtEnd) {
        w->hide();
        w->deleteLater();
      }
    });
  }

  // Fades of the kind still running, not counting `except`'s.
  int running(int kind, const QWidget* except = nullptr) const {
    int n = 0;
    for (const Fade& fade : fades_)
      if (fade.running && fade.kind == kind && fade.widget && fade.widget != except) ++n;
    return n;
  }

  void stop() {
    for (Fade& fade : fades_) fade.tween.stop();
  }

 private:
  struct Fade {
    QPointer<QWidget> widget;
    design::Tween tween;
    bool running = false;
    int kind = 0;
  };
  std::list<Fade> fades_;
};

}  // namespace vossa::features
