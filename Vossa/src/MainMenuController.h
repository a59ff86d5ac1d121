#pragma once
// The application's menu bar: the menu model's seven menus made into Qt menus once, every item
// given its action, the items enabled, ticked and retitled from the model, the router and the
// focused widget, the application's own commands run, and four items kept current by refresh():
// Quit, End Early, Breathe Now and Focus Now. The Quit rule is shared with the status item's menu.
//
// Items and actions. Every item is a QAction whose shortcut (the key equivalent) has the
// application context, so it works in every window of the application. Each item's triggered
// signal is connected, with the item as context, to its command: a standard action goes to its
// receiver (the application, the focused widget or the active window, or the update checks); any
// other command runs through run(). The Services item carries an empty submenu. The View menu
// holds one more item, a hidden Bigger Text under Ctrl+= beside the visible one under Ctrl++:
// Qt turns off the shortcut of an invisible action, so that item is kept out of the menu and
// lives on the windows instead (attach()).
//
// Standard actions on Linux: hide minimises the application's windows; hide others iconifies the
// other applications through the workspace and show all restores the hidden ones; close,
// minimise, zoom, full screen and toggle sidebar act on the active window (and are disabled
// without one); bring all to front raises the application's windows; undo, redo, cut, copy, paste
// and select all go to the focused text widget (and are disabled without one); check for updates
// is disabled while updates are not offered.
//
// Validation (validateMenuItem) runs before a menu shows and whenever the model, the router, the
// focused widget or the active window changes, so a shortcut never fires a disabled command.
// An item's subtitle is its status tip and its tooltip (menus show tooltips).
//
// The delete confirmation asks through the alert presenter over the main window and goes on when
// the answer comes: the Block or list is looked up again then (it may be gone: nothing happens, or
// guarded by now: the refusal shows). While one confirmation is open, Delete asks nothing more. A
// deletion the model refuses keeps the selection and shows the refusal as the model's toast; a
// done one clears the selection if it still names what was deleted.
//
// Names: validateMenuItem: is validateMenuItem(item); runCommand: is runCommand(item);
// updateQuitItem(_:model:) is updateQuitItem(item, model). Main thread only.

#include <Platform/Workspace.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaFeatures/AlertPresenter.h>
#include <VossaFeatures/MenuModel.h>
#include <VossaFeatures/Settings/UpdatesControl.h>

#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace vossa::app {

using features::UpdatesControl;

class WindowCoordinator;

class MainMenuController {
 public:
  // An empty menu, no remembered items and no commands; build() fills them. `windows`, `updates`
  // and `workspace` may be null: the items that need them are then disabled (the window ticks
  // stay off). `alerts` asks the delete confirmations. Everything given must outlive the
  // controller. Needs a QApplication.
  MainMenuController(appcore::AppModel& model, appcore::Router& router, WindowCoordinator* windows,
                     UpdatesControl* updates, features::AlertPresenter& alerts,
                     platform::Workspace* workspace = nullptr);
  ~MainMenuController();
  MainMenuController(const MainMenuController&) = delete;
  MainMenuController& operator=(const MainMenuController&) = delete;

  // Builds the menu bar (only the first call does anything), then refresh().
  void build();
  // Brings the Quit, End Early, Breathe Now and Focus Now items up to date.
  void refresh();
  // Whether the item is enabled; sets its tick and title where its command has them.
  bool validateMenuItem(QAction& item);
  // Runs the item's command; nothing for an item that is not one of the menu's own commands (a
  // standard action, the Services item, an item the menu did not build).
  void runCommand(QAction& item);
  // Runs one of the menu's own commands.
  void run(const features::MenuCommand& command);
  // Validates every item that runs through runCommand() and every standard item.
  void validateAll();

  // While the model refuses to quit (it gives a refusal text), the item is disabled, does nothing
  // when triggered and shows the refusal as its status tip and tooltip; otherwise it is enabled,
  // shows neither, and triggers the application's quit action (QCoreApplication::quit, which the
  // quit path answers). Applying it again only brings the item up to date.
  static void updateQuitItem(QAction& item, const appcore::AppModel& model);

  // The menu bar goes onto the main window (the window named "main"), which exports it as a
  // global menu where the desktop offers one; every item with a key equivalent, the hidden Bigger
  // Text included, is added to each window so its shortcut works there. Attaching again changes
  // nothing.
  void attach(QWidget& window);
  // Attaches to every window the coordinator has made and will make.
  void attachTo(WindowCoordinator& windows);

  // The end-early target: the plan's first source that is firm or Ultra Hard and not the Focus
  // filter; none when there is none.
  static std::optional<domain::ActiveSource> endEarlyTarget(const appcore::AppModel& model);

  // The parts, null until built (and once Qt deleted them).
  QMenuBar* menu() const;
  QAction* quitItem() const;
  QAction* endEarlyItem() const;
  QAction* breatheNowItem() const;
  QAction* focusNowItem() const;
  QAction* hiddenBiggerTextItem() const;
  QMenu* windowsMenu() const;
  QMenu* helpMenu() const;
  QMenu* servicesMenu() const;
  const std::vector<features::MenuCommand>& commands() const { return commands_; }
  // The first built item of the command (the hidden Bigger Text comes after the visible one).
  QAction* item(const features::MenuCommand& command) const;

  // The mail link of the feedback item: the support address with the subject "Vossa for Mac";
  // none when the address cannot make a link.
  static std::optional<std::string> feedbackLink(std::string_view supportAddress);

 private:
  void configure(QAction& item, const features::MenuCommand& command);
  // The command an item built by the menu runs through run(); null for any other item.
  const features::MenuCommand* commandOf(const QAction& item) const;
  void runStandard(features::MenuCommand::Case command);
  bool standardEnabled(features::MenuCommand::Case command) const;
  void confirmDelete();
  void deleteBlock(const UUID& id);
  void deleteList(const UUID& id);
  // The refusal of a deletion as the model's toast.
  void showRefusal(std::string message);
  std::string until(const domain::ActiveSource& source) const;
  void followHotKey(QAction* item, const std::optional<blocking::HotKey>& hotKey);

  appcore::AppModel& model_;
  appcore::Router& router_;
  WindowCoordinator* windows_;
  UpdatesControl* updates_;
  features::AlertPresenter& alerts_;
  platform::Workspace* workspace_;
  bool confirming_ = false;  // a delete confirmation is open

  QPointer<QMenuBar> menu_;
  QPointer<QAction> quitItem_;
  QPointer<QAction> endEarlyItem_;
  QPointer<QAction> breatheNowItem_;
  QPointer<QAction> focusNowItem_;
  QPointer<QAction> hiddenBiggerText_;
  QPointer<QMenu> windowsMenu_;
  QPointer<QMenu> helpMenu_;
  QPointer<QMenu> servicesMenu_;
  std::vector<features::MenuCommand> commands_;
  // Every item the builder configured, in build order, with its command.
  struct Built {
    QPointer<QAction> item;
    features::MenuCommand command;
  };
  std::vector<Built> items_;

  // The receiver of the Qt connections (focus and window changes); they end with it.
  std::unique_ptr<QObject> receiver_;
  Connection modelChanged_;
  Connection routerChanged_;
  LifetimeToken alive_;
};

}  // namespace vossa::app
