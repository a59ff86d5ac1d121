// The gallery's veil samples: the pause steps a veil shows over a blocked app (pick a length,
// breathe, check in), its ended and resting states, its light, and the picker and player at the
// size of the breathe room. The situation: Slack is blocked until 12:00 by "Deep Work"; the gentle
// variants offer to open it for 5, 10 or 15 minutes, the firm ones do not. Every text is fixed
// English shown as written; every action does nothing.

#include <VossaDesign/ComponentGallery.h>

#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/LengthTile.h>
#include <VossaDesign/Motion.h>
#include <VossaDesign/OrbPose.h>
#include <VossaDesign/VeilScale.h>
#include <VossaDesign/VeilSteps.h>

#include "SampleParts.h"

#include <QGridLayout>

#include <algorithm>
#include <utility>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

using namespace sample_parts;

constexpr int windowWidth = 920;
constexpr int windowHeight = 640;
constexpr double windowRadius = 16;
// The light samples are half the window frame on each side, 460 x 320 against 920 x 640, which
// keeps its proportions. Change the two pairs together to keep that.
constexpr int lightWidth = 460;
constexpr int lightHeight = 320;

// A step as a veil over a window shows it: centred in a 920 x 640 frame on a veil surface.
QWidget* inWindow(QWidget* step) {
  QWidget* frame = framed(nullptr, windowWidth, windowHeight);
  auto* stack = new QGridLayout(frame);
  stack->setContentsMargins(0, 0, 0, 0);
  // Surface and step share cell 0, 0, so they overlap. The surface must be added first: later
  // siblings are drawn on top, and in the other order it would cover the step. It has no alignment
  // and fills the cell, while the step keeps its own size in the middle.
  stack->addWidget(new VeilSurface({windowRadius}), 0, 0);
  stack->addWidget(step, 0, 0, Qt::AlignCenter);
  return frame;
}

// A step at the size of the breathe room.
QWidget* inRoom(QWidget* step) {
  // This entry on the step is all that sets the room samples' widgets apart, so the picker and
  // player need no second builder; the same widget goes back to the caller.
  setEnvironmentEntry(step, vossaVeilScale, VeilScale::room);
  return step;
}

// Used in the window and in the room, so both show the same moment of an in-breath.
QWidget* breathingPlayer() {
  return new VeilPlayer({0.4, ComponentSamples::sampleBreathPose(0.6), QStringLiteral("In"), 1.0,
                         QStringLiteral("Let the breath come in slowly, all the way down."),
                         QStringLiteral("Captions on \u00B7 Sound off \u00B7 esc ends the breath")});
}

// Both placements get the same frame size, so the placement alone makes the difference between the
// two samples.
QWidget* light(VeilLight::Placement placement) { return framed(new VeilLight(placement), lightWidth, lightHeight); }

}  // namespace VOSSA_FILE
}  // namespace

namespace ComponentSamples {

// Turns a position on the breath curve into a pose between exhaled and inhaled. The clamp holds
// the share at 0 to 1, so a curve value of, say, 1.02 becomes 1.0 and asks for nothing beyond the
// inhaled pose. For a breath out, the between sample swaps the two poses.
OrbPose sampleBreathPose(double at) {
  const double c = std::clamp(VossaMotion::breathCurve.value(at), 0.0, 1.0);
  return OrbPose::mix(OrbPose::exhaled, OrbPose::inhaled, c);
}

// The firm flag changes just the header's two texts. Lengths and actions stay the same, because a
// breath is on offer whether or not the app may open afterwards.
QWidget* sampleVeilPicker(bool firm) {
  using namespace VOSSA_FILE;
  return new VeilPicker(
      {VeilPickerHeader::Value{firm ? QStringLiteral("Not right now") : QStringLiteral("Breathe first"),
                               firm ? QStringLiteral("Deep Work ends at 12:00. A breath can still help.")
                                    : QStringLiteral("Slack is blocked until 12:00 by Deep Work."),
                               OrbPose::rest},
       LengthTilePicker::Value{sampleLengthOptions(), 1, LengthTileSize::veil, QStringLiteral("Length"), [](int) {}},
       VeilActions::Value{QStringLiteral("Begin"), returnShortcut, QStringLiteral("Stay off"), QStringLiteral("esc"),
                          true, std::nullopt, std::nullopt, nothing, nothing}});
}

// The two arguments are independent. A gentle step gets the chips and no closing text; a firm step
// gets "Deep Work ends at 12:00." and no chips, so exactly one of the two is there. mood takes the
// lower-case key, such as "calmer", not the label "Calmer".
QWidget* sampleVeilCheckIn(bool firm, const std::optional<QString>& mood) {
  using namespace VOSSA_FILE;
  std::optional<OpenForChips::Value> open;
  if (!firm) {
    std::vector<OpenLength> lengths;
    // Each length carries a short label and a full sentence: 10 gives "10 min" and "Open Slack for
    // 10 minutes".
    for (int minutes : {5, 10, 15})
      lengths.push_back({minutes, QStringLiteral("%1 min").arg(minutes),
                         QStringLiteral("Open Slack for %1 minutes").arg(minutes)});
    open = OpenForChips::Value{QStringLiteral("Open Slack for"), std::move(lengths), 10, [](int) {}};
  }
  return new VeilCheckIn(
      {QStringLiteral("How do you feel?"),
       MoodPicker::Value{{{QStringLiteral("calmer"), QStringLiteral("Calmer")},
                          {QStringLiteral("same"), QStringLiteral("Same")},
                          {QStringLiteral("restless"), QStringLiteral("Restless")}},
                         mood,
                         QStringLiteral("Mood, optional"),
                         [](const std::optional<QString>&) {}},
       QStringLiteral("Stay off"), nothing, std::move(open),
       firm ? std::optional<QString>(QStringLiteral("Deep Work ends at 12:00.")) : std::nullopt, std::nullopt});
}

std::vector<ComponentSample> veilPickerSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  // The framed sample sits on the content ground because inWindow brings its own veil surface; the
  // bare step below goes on the veil ground.
  out.push_back(sample("window", std::nullopt, SampleGround::content, true,
                       [] { return inWindow(sampleVeilPicker(false)); }));
  out.push_back(sample("firm", std::nullopt, SampleGround::veil, false, [] { return sampleVeilPicker(true); }));
  return out;
}

std::vector<ComponentSample> veilPlayerSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  out.push_back(sample("window", std::nullopt, SampleGround::content, true, [] { return inWindow(breathingPlayer()); }));
  out.push_back(sample("between", std::nullopt, SampleGround::veil, false, [] {
    // On the way out: from inhaled towards exhaled, nearly there.
    const double c = std::clamp(VossaMotion::breathCurve.value(0.97), 0.0, 1.0);
    return new VeilPlayer({0.55, OrbPose::mix(OrbPose::inhaled, OrbPose::exhaled, c), QStringLiteral("Out"), 0.3,
                           std::nullopt, std::nullopt});
  }));
  // Keeps the 0.4 of breathingPlayer but takes the ready-made paused pose, so the breath curve
  // plays no part here.
  out.push_back(sample("paused", std::nullopt, SampleGround::veil, false, [] {
    return new VeilPlayer({0.4, OrbPose::paused, QStringLiteral("Paused"), 1.0, std::nullopt,
                           QStringLiteral("Space resumes \u00B7 esc ends the breath")});
  }));
  return out;
}

std::vector<ComponentSample> veilCheckInSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  out.push_back(sample("gentle", std::nullopt, SampleGround::content, true,
                       [] { return inWindow(sampleVeilCheckIn(false, std::nullopt)); }));
  out.push_back(sample("gentleMood", std::nullopt, SampleGround::veil, false,
                       [] { return sampleVeilCheckIn(false, QStringLiteral("calmer")); }));
  out.push_back(sample("firm", std::nullopt, SampleGround::veil, false,
                       [] { return sampleVeilCheckIn(true, std::nullopt); }));
  return out;
}

std::vector<ComponentSample> veilOtherSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  // Here "Stay off" takes the return shortcut, which "Begin" has in the picker, and "Breathe
  // again" has no shortcut.
  out.push_back(sample("ended", std::nullopt, SampleGround::veil, false, [] {
    return new VeilEnded({QStringLiteral("That's your 10 minutes."), QStringLiteral("Slack rests again until 12:00."),
                          VeilActions::Value{QStringLiteral("Stay off"), returnShortcut,
                                             QStringLiteral("Breathe again"), std::nullopt, true, std::nullopt,
                                             std::nullopt, nothing, nothing}});
  }));
  out.push_back(sample("resting", std::nullopt, SampleGround::veil, false, [] {
    return new VeilResting(
        {QStringLiteral("Slack is resting until 12:00."), QStringLiteral("Bring it forward when you want a breath first.")});
  }));
  out.push_back(sample("light", std::nullopt, SampleGround::veil, true, [] { return light(VeilLight::Placement::window); }));
  out.push_back(
      sample("roomLight", std::nullopt, SampleGround::veil, false, [] { return light(VeilLight::Placement::room); }));
  return out;
}

std::vector<ComponentSample> roomSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  // The gentle picker without the window frame or its surface: the veil ground takes their place.
  out.push_back(sample("picker", std::nullopt, SampleGround::veil, false, [] { return inRoom(sampleVeilPicker(false)); }));
  out.push_back(sample("player", std::nullopt, SampleGround::veil, false, [] { return inRoom(breathingPlayer()); }));
  return out;
}

}  // namespace ComponentSamples

}  // namespace vossa::design
