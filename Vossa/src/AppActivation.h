#pragma once
// The application's activation policy: `regular` (an application with windows in the task
// switcher) or `accessory` (it lives in the menu bar alone). Linux desktops have no Dock and no
// such switch, so the policy is kept as a property of the process's application object, for the
// status item and the tests to read and observe; changing it changes nothing else on screen.
//
// The property starts as the information dictionary says (`LSUIElement` true: accessory, else
// regular) and tells its observers only about real changes.
//
// Main thread only.

#include <Foundation/Observed.h>
#include <Platform/RunningApp.h>

#include <QObject>

class QCoreApplication;

namespace vossa::app {

class AppActivation final : public QObject {
 public:
  // The property of the process's application object, made on first use and destroyed with that
  // object. Without an application object the program stops: that is a programming error.
  static AppActivation& current();
  static AppActivation& of(QCoreApplication& application);

  Observed<platform::ActivationPolicy> policy;

 private:
  AppActivation(QCoreApplication& application, platform::ActivationPolicy initial);
};

}  // namespace vossa::app
