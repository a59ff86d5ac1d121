/*
 * Keeps one policy object per application as a named direct child, looked up on each call instead
 * of cached in a static pointer.
 */
#include "AppActivation.h"

#include <Foundation/Fatal.h>
#include <Foundation/InfoDictionary.h>

#include <QCoreApplication>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

// The object's name among the application object's children.
constexpr const char* childName = "vossa.activationPolicy";

}  // namespace VOSSA_FILE
}  // namespace

AppActivation::AppActivation(QCoreApplication& application, platform::ActivationPolicy initial)
    : QObject(&application), policy(initial) {
  // The lookup in of() matches this name; without it every call would add another child.
  setObjectName(QString::fromLatin1(VOSSA_FILE::childName));
}

AppActivation& AppActivation::current() {
  auto* application = QCoreApplication::instance();
  if (!application) fatal("The activation policy is needed before the application object exists");
  return of(*application);
}

AppActivation& AppActivation::of(QCoreApplication& application) {
  auto* child = application.findChild<QObject*>(QString::fromLatin1(VOSSA_FILE::childName), Qt::FindDirectChildrenOnly);
  // The cast gives null both when no child was found and when the name belongs to another type.
  if (auto* existing = dynamic_cast<AppActivation*>(child)) return *existing;
  // A missing key counts as false, giving regular.
  const bool agent = InfoDictionary::main().boolean("LSUIElement").value_or(false);
  return *new AppActivation(application, agent ? platform::ActivationPolicy::accessory : platform::ActivationPolicy::regular);
}

}  // namespace vossa::app
