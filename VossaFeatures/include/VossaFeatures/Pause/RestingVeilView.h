#pragma once
// The quiet content of a veil over a window nobody reached for: the other windows of an
// application whose pause is up elsewhere, and the windows of an application that was already
// open when its Block began. `RestingVeilView` picks the texts of the decision for the situation
// (BlockDecision::line and ::detail); `RestingVeilScreen` shows them over the window light as they
// stand (never looked up in the text catalogue, never read as markup), 24 points in from the sides.
// Main thread only.

#include <VossaBlocking/BlockDecision.h>

#include <QString>
#include <QWidget>

#include <optional>

namespace vossa::design {
class VeilLight;
class VeilResting;
}  // namespace vossa::design

namespace vossa::features {

class RestingVeilScreen : public QWidget {
 public:
  static constexpr int sidePadding = 24;

  RestingVeilScreen(const QString& line, const std::optional<QString>& detail, QWidget* parent = nullptr);

  design::VeilResting* resting() const { return resting_; }
  design::VeilLight* light() const { return light_; }

 private:
  design::VeilLight* light_;
  design::VeilResting* resting_;
};

class RestingVeilView : public QWidget {
 public:
  RestingVeilView(const blocking::BlockDecision& decision, blocking::BlockDecision::Resting situation,
                  QWidget* parent = nullptr);

  RestingVeilScreen* screen() const { return screen_; }

 private:
  RestingVeilScreen* screen_;
};

}  // namespace vossa::features
