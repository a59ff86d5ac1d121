#pragma once
// One tab of the settings window, and the small parts every settings pane is built from.
//
// SettingsPaneView is the root of a tab: it gives its content the user's text size as the design
// environment's bigger-text steps (MacSettings::biggerTextSteps, again on every change of the
// settings) and the system's accessibility record, and runs the status refresh each time it is
// shown and each time the application becomes active while it is shown: the blocking service's
// health re-check, then the helper check, then the look at the login items, then the
// notification-permission re-check, which answers later and is not waited for. A hidden tab (one
// not selected, or in a closed window) refreshes nothing.
//
// SettingsPaneContent lays the pane chosen by `pane` out on the window background (`Palette.bg`):
// a column padded 16 pt on top and 24 pt at the sides and the bottom, exactly 600 pt wide, whose
// height is always the content's ideal height for that width, so each tab sizes its window to its
// own content.
//
// AppVersion is the version shown by the About pane, from a program's information dictionary:
// "CFBundleShortVersionString" and "CFBundleVersion" when they hold strings, else "1.0" and "1".
// Its default constructor reads the running program's own dictionary.
//
// SettingsLockBanner (a notice in the settings placement), SettingsLink (a `callout` link button)
// and SettingsSwitch (a regular switch) are components as VossaDesign's Component.h describes.
// SettingsSwitch shows `isOn` and nothing else: a flip calls `set` with the new state and the switch
// keeps showing `isOn` until the pane hands it a new value, so a change that fails or is refused
// never shows as made.
//
// Names: init(pane:model:router:) and init(pane:model:router:updates:) are the constructor with
// `updates` null or given.
//
// Main thread only. The model, the router and the update control must outlive the views.

#include <VossaFeatures/Settings/UpdatesControl.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Switch.h>

#include <Foundation/InfoDictionary.h>
#include <Foundation/Signal.h>

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vossa::features {

struct AppVersion {
  std::string version;
  std::string build;

  // The running program's own dictionary.
  AppVersion();
  explicit AppVersion(const InfoDictionary& info);
  AppVersion(std::string version, std::string build) : version(std::move(version)), build(std::move(build)) {}

  friend bool operator==(const AppVersion&, const AppVersion&) = default;
};

// The background is a child behind the column: a VossaBackground itself takes no clicks and is
// hidden from assistive technologies, which its children would inherit.
class SettingsPaneContent : public QWidget {
 public:
  static constexpr int width = 600;
  static constexpr int spacing = 14;
  static constexpr int topPadding = 16;
  static constexpr int sidePadding = 24;
  static constexpr int bottomPadding = 24;

  SettingsPaneContent(appcore::Router::SettingsPane pane, appcore::AppModel& model, appcore::Router& router,
                      UpdatesControl* updates, AppVersion version, QWidget* parent = nullptr);

  appcore::Router::SettingsPane pane() const { return pane_; }
  const AppVersion& version() const { return version_; }
  // The pane's own view.
  QWidget* paneView() const { return paneView_; }

  // 600 wide, as tall as the padded column needs at that width.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  appcore::Router::SettingsPane pane_;
  AppVersion version_;
  design::VossaBackground* background_ = nullptr;
  QWidget* paneView_ = nullptr;
};

class SettingsPaneView : public QWidget {
 public:
  SettingsPaneView(appcore::Router::SettingsPane pane, appcore::AppModel& model, appcore::Router& router,
                   UpdatesControl* updates = nullptr, QWidget* parent = nullptr);

  appcore::Router::SettingsPane pane() const { return pane_; }
  SettingsPaneContent* content() const { return content_; }

  // The four steps of the status refresh, in order.
  static void refreshStatus(appcore::AppModel& model);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void applyTextSize();

  appcore::Router::SettingsPane pane_;
  appcore::AppModel& model_;
  SettingsPaneContent* content_ = nullptr;
  Connection settingsChanged_;
};

class SettingsLockBanner : public design::NoticeBanner {
 public:
  struct Value {
    std::string symbol;  // a symbol name (Symbols.h)
    QString text;
    std::optional<design::NowAction> fix;
  };

  explicit SettingsLockBanner(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

 private:
  Value value_;
};

class SettingsLink : public design::LinkButton {
 public:
  struct Value {
    QString title;
    std::function<void()> action;
  };

  explicit SettingsLink(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

 private:
  Value value_;
};

class SettingsSwitch : public design::VossaSwitch {
 public:
  struct Value {
    QString label;
    bool isOn;
    std::function<void(bool)> set;
  };

  explicit SettingsSwitch(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return *state_; }

 private:
  SettingsSwitch(std::shared_ptr<Value> state, QWidget* parent);
  // The switch's value over the shared state: it reads `isOn` and hands a flip to `set`.
  static design::VossaSwitch::Value switchValue(const std::shared_ptr<Value>& state);

  std::shared_ptr<Value> state_;
};

}  // namespace vossa::features
