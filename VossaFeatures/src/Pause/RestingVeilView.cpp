/*
 * Puts a line of text and an optional detail over a light, as the content of a veil.
 * RestingVeilView reads both texts from the block decision for one situation, turns them into Qt
 * strings and hands them to a RestingVeilScreen that fills it edge to edge. The texts are read at
 * construction and nothing here reads them again.
 */
#include <VossaFeatures/Pause/RestingVeilView.h>

#include <VossaDesign/VeilScale.h>
#include <VossaDesign/VeilSteps.h>

#include <QGridLayout>
#include <QVBoxLayout>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace VOSSA_FILE
}  // namespace

RestingVeilScreen::RestingVeilScreen(const QString& line, const std::optional<QString>& detail, QWidget* parent)
    : QWidget(parent) {
  // The light behind, the texts centred over it.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  light_ = new design::VeilLight(design::VeilLight::Placement::window, this);
  grid->addWidget(light_, 0, 0);
  auto* holder = new QWidget(this);
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(sidePadding, 0, sidePadding, 0);
  resting_ = new design::VeilResting({line, detail}, holder);
  column->addWidget(resting_, 0, Qt::AlignCenter);
  // Shares cell 0, 0 with the light, so the grid gives both the same area. The holder was created
  // after the light and therefore stacks above it.
  grid->addWidget(holder, 0, 0);
}

RestingVeilView::RestingVeilView(const blocking::BlockDecision& decision, blocking::BlockDecision::Resting situation,
                                 QWidget* parent)
    : QWidget(parent) {
  const std::optional<std::string>& detail = decision.detail(situation);
  screen_ = new RestingVeilScreen(VOSSA_FILE::text(decision.line(situation)),
                                  detail ? std::optional<QString>(VOSSA_FILE::text(*detail)) : std::nullopt, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(screen_);
  // The veil's panel takes the frame of the window it covers: the texts ask nothing of its size.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

}  // namespace vossa::features
