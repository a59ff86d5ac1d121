/*
 * Answers how veils look from the system settings, read anew on each call, so nothing here needs
 * to watch for changes.
 */
#include "VeilAppearance.h"

#include <Foundation/Fatal.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/SystemSettings.h>

#include <QGuiApplication>

namespace vossa::app::VeilAppearance {

RGBA fill() {
  // The colour resolves under the application's appearance, which needs the application.
  if (!QGuiApplication::instance()) fatal("VeilAppearance::fill() needs the application object");
  const auto settings = design::SystemSettings::current();
  // Only the choice of variant depends on transparency; dark mode and contrast are applied to
  // either one below.
  const auto colour = settings.reduceTransparency ? design::Palette::veil.solid() : design::Palette::veil.nsColor();
  return colour.rgba(design::SystemAppearance{settings.dark, settings.increaseContrast});
}

bool blurred() { return !design::SystemSettings::current().reduceTransparency; }

}  // namespace vossa::app::VeilAppearance
