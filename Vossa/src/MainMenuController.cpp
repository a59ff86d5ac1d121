/*
 * Builds the menu bar once, keeps its items in step with the application's state and carries out
 * what they trigger. configure() wires each item as it is made: runStandard() acts on windows, the
 * focused text widget or other applications, while run() turns the application's own commands into
 * calls on the router and the model. Model, router and focus changes and opening menus lead to
 * validateAll(), which works out ticks and enabled states anew. refresh() sets what that leaves
 * out: the quit item, the end-early hint and the hot keys. build() has to come before attach().
 */
#include "MainMenuController.h"

#include "WindowCoordinator.h"

#include <Foundation/Fatal.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaFeatures/Lists/ListsView.h>
#include <VossaFeatures/MenuBuilder.h>
#include <VossaFeatures/SidebarToggling.h>

#include <VossaIdentity.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>

#include <unistd.h>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

using features::MenuCommand;
using Case = MenuCommand::Case;
using Section = appcore::Router::Section;
namespace Copy = copy::Copy;

// The item's connection to the quit action lives in a child object: deleting it removes the
// action and nothing else the item is connected to.
constexpr const char* quitLinkName = "vossa.quitAction";

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The standard actions: each goes to the application (hide, hide others, show all, quit, bring all
// to front), the update checks, or the focused widget and the active window (the rest), through
// runStandard(); none reaches runCommand().
constexpr std::array<Case, 17> standardActions{{
    Case::hide, Case::hideOthers, Case::showAll, Case::quit, Case::bringAllToFront, Case::checkForUpdates,
    Case::closeWindow, Case::minimize, Case::zoom, Case::toggleFullScreen, Case::toggleSidebar,
    Case::undo, Case::redo, Case::cut, Case::copy, Case::paste, Case::selectAll,
}};

// Membership decides three things: how configure() connects an item, which of the two checks
// validateAll() asks, and whether commandOf() gives a command. Apart from Services, a command
// missing from the list counts as the application's own and ends in run().
bool isStandardAction(Case command) {
  return std::find(standardActions.begin(), standardActions.end(), command) != standardActions.end();
}

bool isEditAction(Case c) {
  return c == Case::undo || c == Case::redo || c == Case::cut || c == Case::copy || c == Case::paste ||
         c == Case::selectAll;
}

// The text widget that takes the edit actions for a focused widget: itself, or the line edit of
// an editable combo box or a spin box; null for anything else.
QWidget* textTarget(QWidget* focused) {
  if (!focused) return nullptr;
  if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused))
    return focused;
  if (auto* combo = qobject_cast<QComboBox*>(focused)) return combo->isEditable() ? combo->lineEdit() : nullptr;
  if (qobject_cast<QAbstractSpinBox*>(focused)) return focused->findChild<QLineEdit*>();
  return nullptr;
}

// The application's own windows that the user sees as windows (not popups, tooltips or panels).
std::vector<QWidget*> applicationWindows() {
  std::vector<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = w->windowType();
    // The type is compared whole and not by bits: Qt's popup and tooltip types contain the window
    // bit, so a bit test would let them in. A minimised window still counts as visible and is
    // returned.
    if (w->isVisible() && (type == Qt::Window || type == Qt::Dialog)) out.push_back(w);
  }
  return out;
}

// Runs an edit action on a text widget of the kind textTarget() gives.
template <class Editor>
void runEdit(Editor& editor, Case command) {
  switch (command) {
    case Case::undo: editor.undo(); return;
    case Case::redo: editor.redo(); return;
    case Case::cut: editor.cut(); return;
    case Case::copy: editor.copy(); return;
    case Case::paste: editor.paste(); return;
    case Case::selectAll: editor.selectAll(); return;
    default: return;
  }
}

// The first widget of the window, itself included, that can toggle a sidebar.
features::SidebarToggling* sidebarOwner(QWidget* window) {
  if (auto* owner = dynamic_cast<features::SidebarToggling*>(window)) return owner;
  for (QWidget* child : window->findChildren<QWidget*>())
    if (auto* owner = dynamic_cast<features::SidebarToggling*>(child)) return owner;
  return nullptr;
}

bool contains(const std::vector<UUID>& ids, const UUID& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Whether the character may stand in a mail address without escaping in a link.
bool isAddressCharacter(char c, bool local) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-') return true;
  // The part before the @ may hold these further signs. '?', '#' and '%' are in neither set,
  // because they would end or change the address inside a link: "a+b" passes as a local part,
  // "a?b" does not.
  return local && std::string_view("!$'*+/=^_`{|}~").find(c) != std::string_view::npos;
}

// Every entry point runs on the main thread; a call from elsewhere is a programming error.
void assertMainThread() {
  if (QThread::currentThread() != QCoreApplication::instance()->thread())
    fatal("MainMenuController: called off the main thread");
}

}  // namespace VOSSA_FILE
}  // namespace

// windows, updates and workspace may be null. The ticks of the two window items then stay off, the
// update check is disabled, and so are hiding and showing other applications.
MainMenuController::MainMenuController(appcore::AppModel& model, appcore::Router& router, WindowCoordinator* windows,
                                       UpdatesControl* updates, features::AlertPresenter& alerts,
                                       platform::Workspace* workspace)
    : model_(model), router_(router), windows_(windows), updates_(updates), alerts_(alerts), workspace_(workspace) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    fatal("MainMenuController: the menu bar needs the application object");
}

MainMenuController::~MainMenuController() {
  // The bar may live in the main window by now; it goes with the controller either way.
  delete menu_.data();
}

// ---- Building ----------------------------------------------------------------------------------

void MainMenuController::build() {
  using namespace VOSSA_FILE;
  VOSSA_FILE::assertMainThread();
  // A second call changes nothing. items_ and commands_ are added to and not emptied, so building
  // again would double their entries.
  if (menu_) return;
  const auto configureItem = [this](QAction& item, const MenuCommand& command) { configure(item, command); };
  const appcore::MacSettings& settings = *model_.settings;
  menu_ = features::MenuBuilder::menuBar(features::MenuLayout::menus(settings.breatheShortcut, settings.focusShortcut),
                                         configureItem)
              .release();
  menu_->setObjectName(QStringLiteral("mainMenu"));

  QMenu* view = nullptr;
  for (QAction* top : menu_->actions()) {
    QMenu* sub = top->menu();
    if (!sub) continue;
    const std::string title = top->text().toStdString();
    // The menus are recognised by their visible title, so the layout has to use these same texts.
    // A menu that is not matched leaves its pointer null, and without the View menu no hidden
    // Ctrl+= item is made.
    if (title == Copy::Menus::window()) windowsMenu_ = sub;
    if (title == Copy::Menus::help()) helpMenu_ = sub;
    if (title == Copy::Menus::view()) view = sub;
  }
  // Ctrl+= beside the visible Ctrl++ item: kept out of the menu (an invisible action has no
  // shortcut in Qt) and put on the windows by attach().
  if (view) {
    auto hidden =
        features::MenuBuilder::item(features::MenuEntry::item(Copy::Menus::biggerText(), Case::biggerText,
                                                              features::MenuKey{"=", blocking::ModifierFlags::command}),
                                    configureItem);
    // The View menu owns the item from here and deletes it with itself. Being its child does not
    // list it in the menu; that would take addAction().
    hidden->setParent(view);
    hidden->setObjectName(QStringLiteral("hiddenBiggerText"));
    hiddenBiggerText_ = hidden.release();
  }

  // The application object can outlive the controller. With receiver_ as their context the Qt
  // connections below end with it, instead of calling into a controller that is gone.
  receiver_ = std::make_unique<QObject>();
  QList<QMenu*> menus = menu_->findChildren<QMenu*>();
  // configure() gives the Services submenu the item's parent when that is a widget, else none, so
  // the search below the bar can miss it. The check keeps it from being connected twice.
  if (servicesMenu_ && !menus.contains(servicesMenu_.data())) menus.append(servicesMenu_.data());
  for (QMenu* menu : menus) {
    menu->setToolTipsVisible(true);
    // Not everything that validation reads announces a change here, the availability of update
    // checks for one, so the items are also checked right before a menu shows.
    QObject::connect(menu, &QMenu::aboutToShow, receiver_.get(), [this] { validateAll(); });
  }
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  QObject::connect(application, &QApplication::focusChanged, receiver_.get(), [this] { validateAll(); });
  QObject::connect(application, &QGuiApplication::focusWindowChanged, receiver_.get(), [this] { validateAll(); });
  modelChanged_ = model_.changed.connect([this] { validateAll(); });
  routerChanged_ = router_.changed.connect([this] { validateAll(); });

  // Both are needed for a complete first state: validateAll() skips the quit item, which refresh()
  // sets.
  refresh();
  validateAll();
}

void MainMenuController::configure(QAction& item, const features::MenuCommand& command) {
  using namespace VOSSA_FILE;
  // Qt's default context limits a shortcut to the window that holds the action; this one works in
  // whichever of the application's windows is active.
  item.setShortcutContext(Qt::ApplicationShortcut);
  items_.push_back({&item, command});
  const Case kind = command.kind();
  if (kind == Case::services) {
    // An empty submenu, owned by the menu that holds the item.
    auto* submenu = new QMenu(item.text(), qobject_cast<QWidget*>(item.parent()));
    submenu->setObjectName(QStringLiteral("services"));
    item.setMenu(submenu);
    servicesMenu_ = submenu;
  } else if (isStandardAction(kind)) {
    // The quit action is set and removed by the Quit rule (refresh()).
    if (kind != Case::quit) QObject::connect(&item, &QAction::triggered, &item, [this, kind] { runStandard(kind); });
  } else {
    commands_.push_back(command);
    // Qt flips a checkable item's tick as it triggers; validation puts the tick back where it belongs.
    QObject::connect(&item, &QAction::triggered, &item, [this, command] {
      run(command);
      validateAll();
    });
    if (kind == Case::show || kind == Case::mainWindow || kind == Case::breatheWindow) item.setCheckable(true);
  }
  if (kind == Case::quit) quitItem_ = &item;
  if (kind == Case::breatheNow) breatheNowItem_ = &item;
  if (kind == Case::focusNow) focusNowItem_ = &item;
  if (kind == Case::endEarly) endEarlyItem_ = &item;
}

QMenuBar* MainMenuController::menu() const { return menu_; }
QAction* MainMenuController::quitItem() const { return quitItem_; }
QAction* MainMenuController::endEarlyItem() const { return endEarlyItem_; }
QAction* MainMenuController::breatheNowItem() const { return breatheNowItem_; }
QAction* MainMenuController::focusNowItem() const { return focusNowItem_; }
QAction* MainMenuController::hiddenBiggerTextItem() const { return hiddenBiggerText_; }
QMenu* MainMenuController::windowsMenu() const { return windowsMenu_; }
QMenu* MainMenuController::helpMenu() const { return helpMenu_; }
QMenu* MainMenuController::servicesMenu() const { return servicesMenu_; }

QAction* MainMenuController::item(const features::MenuCommand& command) const {
  // The first match in building order wins, so the bar's own bigger-text item is found before the
  // hidden one, which is made after it.
  for (const auto& built : items_)
    if (built.item && built.command == command) return built.item;
  return nullptr;
}

// ---- Refresh -----------------------------------------------------------------------------------

void MainMenuController::refresh() {
  VOSSA_FILE::assertMainThread();
  if (quitItem_) updateQuitItem(*quitItem_, model_);
  // The hint explains a disabled item, so it is emptied as soon as there is a source that can be
  // ended. Enabling the item is left to validateMenuItem(), which asks the same endEarlyTarget().
  if (endEarlyItem_) {
    const QString subtitle =
        endEarlyTarget(model_) ? QString() : VOSSA_FILE::qs(copy::Copy::Menus::endEarlyOnlyWhileFirm());
    endEarlyItem_->setStatusTip(subtitle);
    endEarlyItem_->setToolTip(subtitle);
  }
  followHotKey(breatheNowItem_, model_.settings->breatheShortcut);
  followHotKey(focusNowItem_, model_.settings->focusShortcut);
}

void MainMenuController::followHotKey(QAction* item, const std::optional<blocking::HotKey>& hotKey) {
  if (!item) return;
  features::MenuBuilder::setItem(*item, features::MenuBuilder::title(*item), features::MenuKey::global(hotKey));
}

void MainMenuController::updateQuitItem(QAction& item, const appcore::AppModel& model) {
  const auto refusal = model.quitRefusalText();
  QObject* link = item.findChild<QObject*>(QString::fromLatin1(VOSSA_FILE::quitLinkName), Qt::FindDirectChildrenOnly);
  if (refusal) {
    // Deleting the link takes the quit connection away, so while quitting is refused the item
    // could not quit even if something enabled it. When no link exists, deleting null does
    // nothing.
    delete link;
    item.setEnabled(false);
    const QString text = QString::fromStdString(*refusal);
    item.setStatusTip(text);
    item.setToolTip(text);
    return;
  }
  item.setEnabled(true);
  item.setStatusTip(QString());
  item.setToolTip(QString());
  // An existing link is kept: a second one would call quit() twice for each trigger.
  if (!link) {
    link = new QObject(&item);
    link->setObjectName(QString::fromLatin1(VOSSA_FILE::quitLinkName));
    QObject::connect(&item, &QAction::triggered, link, [] { QCoreApplication::quit(); });
  }
}

std::optional<domain::ActiveSource> MainMenuController::endEarlyTarget(const appcore::AppModel& model) {
  // The first match in the plan's order is the one that is ended. With a firm focus filter
  // followed by a firm Block, the filter is passed over and the Block is returned. refresh(),
  // validateMenuItem() and run() all ask here, so the hint, the enabled state and the sheet follow
  // one rule.
  for (const domain::ActiveSource& source : model.plan->sources()) {
    if (source.kind.isFocusFilter()) continue;
    if (source.strictness == domain::Strictness::firm || source.strictness == domain::Strictness::ultraHard)
      return source;
  }
  return std::nullopt;
}

// ---- Validation --------------------------------------------------------------------------------

const features::MenuCommand* MainMenuController::commandOf(const QAction& item) const {
  for (const auto& built : items_) {
    if (built.item != &item) continue;
    const auto kind = built.command.kind();
    const bool ownCommand = !VOSSA_FILE::isStandardAction(kind) && kind != features::MenuCommand::Case::services;
    // The pointer leads into items_ and holds until items_ changes, which is why runCommand()
    // copies the command before running it. On null, validateMenuItem() answers true and
    // runCommand() does nothing.
    return ownCommand ? &built.command : nullptr;
  }
  return nullptr;
}

// Gives the enabled state back for the caller to apply, but sets the ticks and the edit item's
// title itself. An item that is not one of the application's own commands is answered with true.
bool MainMenuController::validateMenuItem(QAction& item) {
  using namespace VOSSA_FILE;
  VOSSA_FILE::assertMainThread();
  const MenuCommand* found = commandOf(item);
  if (!found) return true;
  const MenuCommand& command = *found;
  const Section section = *router_.section;
  const int textSize = model_.settings->textSizeOffset;
  switch (command.kind()) {
    case Case::show: item.setChecked(command.section() == section); return true;
    case Case::mainWindow: item.setChecked(windows_ && windows_->isKey(appcore::Router::Window::main())); return true;
    case Case::breatheWindow:
      item.setChecked(windows_ && windows_->isKey(appcore::Router::Window::breathe()));
      return true;
    case Case::edit:
      features::MenuBuilder::setItem(item,
                                     section == Section::lists ? Copy::Menus::editList() : Copy::Menus::editBlock(),
                                     features::MenuLayout::key(Case::edit));
      if (section == Section::lists) return router_.selectedList->has_value();
      if (section == Section::blocks) return router_.selectedBlock->has_value();
      return false;
    case Case::duplicate: return section == Section::blocks && router_.selectedBlock->has_value();
    case Case::delete_: {
      // While text is being edited the item is disabled, so that its shortcut leaves the key to
      // the text widget.
      if (textTarget(QApplication::focusWidget())) return false;
      if (section == Section::blocks) {
        if (!router_.selectedBlock->has_value()) return false;
        const auto block = model_.block(**router_.selectedBlock);
        // A selected id whose Block no longer exists, and a guarded Block, both disable the item.
        // Lists get no such check here: deleteList() tells the user what holds a list when the
        // model refuses.
        return block && !model_.isGuarded(*block);
      }
      if (section == Section::lists) return router_.selectedList->has_value();
      return false;
    }
    case Case::newBlock: return model_.blocks->size() < domain::Block::maximumCount;
    case Case::newList: return model_.lists->size() < 20;
    // run() moves the size in steps of 2 and keeps it from 0 to 8, so these limits disable an item
    // just where it would change nothing: at 8 for bigger, at 0 for the other two.
    case Case::biggerText: return textSize < 8;
    case Case::smallerText:
    case Case::actualSize: return textSize > 0;
    case Case::endEarly: return endEarlyTarget(model_).has_value();
    default: return true;
  }
}

bool MainMenuController::standardEnabled(features::MenuCommand::Case command) const {
  using namespace VOSSA_FILE;
  switch (command) {
    case Case::checkForUpdates: return updates_ && updates_->isAvailable();
    case Case::hideOthers:
    case Case::showAll: return workspace_ != nullptr;
    case Case::closeWindow:
    case Case::minimize:
    case Case::zoom:
    case Case::toggleFullScreen:
    case Case::toggleSidebar: return QApplication::activeWindow() != nullptr;
    default:
      // The kind of the focused widget decides, not whether there is a selection or anything to
      // undo; the editor itself does nothing in that case.
      if (isEditAction(command)) return textTarget(QApplication::focusWidget()) != nullptr;
      return true;
  }
}

void MainMenuController::validateAll() {
  using namespace VOSSA_FILE;
  for (const auto& built : items_) {
    if (!built.item) continue;
    const Case kind = built.command.kind();
    // standardEnabled() would answer true for quit and so undo a refusal set by updateQuitItem().
    if (kind == Case::quit || kind == Case::services) continue;  // the Quit rule decides; Services stays
    const bool enabled = isStandardAction(kind) ? standardEnabled(kind) : validateMenuItem(*built.item);
    built.item->setEnabled(enabled);
  }
}

// ---- Standard actions --------------------------------------------------------------------------

void MainMenuController::runStandard(features::MenuCommand::Case command) {
  using namespace VOSSA_FILE;
  QWidget* active = QApplication::activeWindow();
  switch (command) {
    case Case::hide:
      for (QWidget* w : applicationWindows()) w->showMinimized();
      return;
    case Case::hideOthers:
      if (!workspace_) return;
      for (const platform::RunningApp& app : workspace_->runningApplications())
        if (app.pid != ::getpid() && !app.isHidden && app.activationPolicy == platform::ActivationPolicy::regular)
          workspace_->hide(app.pid);
      return;
    case Case::showAll:
      if (!workspace_) return;
      for (const platform::RunningApp& app : workspace_->runningApplications())
        if (app.pid != ::getpid() && app.isHidden) workspace_->activate(app.pid);
      // Restoring others activates them: the application stays in front.
      if (active) active->activateWindow();
      return;
    case Case::checkForUpdates:
      if (updates_) updates_->checkForUpdates();
      return;
    case Case::closeWindow:
      if (active) active->close();
      return;
    case Case::minimize:
      if (active) active->showMinimized();
      return;
    case Case::zoom:
      if (active) active->isMaximized() ? active->showNormal() : active->showMaximized();
      return;
    case Case::toggleFullScreen:
      if (active) active->isFullScreen() ? active->showNormal() : active->showFullScreen();
      return;
    case Case::toggleSidebar:
      if (!active) return;
      if (features::SidebarToggling* owner = sidebarOwner(active)) owner->toggleSidebar();
      return;
    case Case::bringAllToFront:
      // The active window is raised once more after the loop, so it ends on top whatever order the
      // windows came in.
      for (QWidget* w : applicationWindows()) w->raise();
      if (active) {
        active->raise();
        active->activateWindow();
      }
      return;
    default:
      if (isEditAction(command)) {
        // Without a text widget in focus the target is null; each cast of null gives null, so
        // nothing runs. The three casts cover every kind textTarget() returns.
        QWidget* target = textTarget(QApplication::focusWidget());
        if (auto* line = qobject_cast<QLineEdit*>(target)) {
          runEdit(*line, command);
        } else if (auto* text = qobject_cast<QTextEdit*>(target)) {
          runEdit(*text, command);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) {
          runEdit(*plain, command);
        }
      }
      return;
  }
}

// ---- Commands ----------------------------------------------------------------------------------

void MainMenuController::runCommand(QAction& item) {
  VOSSA_FILE::assertMainThread();
  // Whether the item is enabled is not asked here; the cases of run() that need a selection or a
  // target check for it themselves.
  if (const features::MenuCommand* command = commandOf(item)) run(features::MenuCommand(*command));
}

void MainMenuController::run(const features::MenuCommand& command) {
  using namespace VOSSA_FILE;
  VOSSA_FILE::assertMainThread();
  using Window = appcore::Router::Window;
  using Sheet = appcore::Router::Sheet;
  const Section section = *router_.section;
  switch (command.kind()) {
    case Case::show: router_.show(*command.section(), std::nullopt); return;
    case Case::breathe: router_.show(Window::breathe(command.session())); return;
    case Case::about: router_.show(Window::settings(appcore::Router::SettingsPane::about)); return;
    case Case::settings: router_.show(Window::settings()); return;
    case Case::newBlock: router_.show(Section::blocks, Sheet::newBlock()); return;
    case Case::newList: router_.show(Section::lists, Sheet::newList()); return;
    case Case::edit:
      if (section == Section::lists && router_.selectedList->has_value()) {
        router_.show(Section::lists, Sheet::editList(**router_.selectedList));
      } else if (router_.selectedBlock->has_value()) {
        router_.show(Section::blocks, Sheet::editBlock(**router_.selectedBlock));
      }
      return;
    case Case::duplicate:
      if (router_.selectedBlock->has_value()) {
        // When the model makes no copy the selection stays. Otherwise the copy is selected, so a
        // following edit or delete acts on it and not on the original.
        if (auto copy = model_.duplicate(**router_.selectedBlock)) router_.selectedBlock.set(copy->id);
      }
      return;
    case Case::delete_: confirmDelete(); return;
    case Case::find:
      router_.show(Section::lists, std::nullopt);
      router_.focusListSearch.set(true);
      return;
    case Case::biggerText:
      model_.update([](appcore::MacSettings& s) { s.textSizeOffset = std::min(s.textSizeOffset + 2, 8); });
      return;
    case Case::smallerText:
      model_.update([](appcore::MacSettings& s) { s.textSizeOffset = std::max(s.textSizeOffset - 2, 0); });
      return;
    case Case::actualSize: model_.update([](appcore::MacSettings& s) { s.textSizeOffset = 0; }); return;
    case Case::breatheNow: router_.show(Window::breathe(model_.settings->session())); return;
    case Case::focusNow: router_.show(Section::today, Sheet::focus()); return;
    case Case::endEarly: {
      const auto target = endEarlyTarget(model_);
      // Asked again because the source may have ended since the item was last validated.
      if (!target) return;
      std::optional<UUID> block, focus;
      if (const auto* b = target->kind.asBlock()) block = b->id;
      if (const auto* f = target->kind.asFocus()) focus = f->id;
      router_.show(Section::today, target->strictness == domain::Strictness::ultraHard
                                       ? Sheet::emergencyExit(block, focus)
                                       : Sheet::endEarly(block, focus));
      return;
    }
    case Case::floatingOrb:
      if (router_.shrinkBreatheWindow) router_.shrinkBreatheWindow();
      return;
    case Case::mainWindow: router_.show(Window::main()); return;
    case Case::breatheWindow: router_.show(Window::breathe()); return;
    case Case::keyboardShortcuts: router_.show(Window::keyboardShortcuts()); return;
    case Case::help: model_.openLink(Copy::website("faq")); return;
    case Case::differences: model_.openLink(Copy::website("mac")); return;
    case Case::feedback:
      if (auto link = feedbackLink(identity::supportAddress)) model_.openLink(*link);
      return;
    default: return;
  }
}

std::optional<std::string> MainMenuController::feedbackLink(std::string_view supportAddress) {
  // The first @ splits the address. It may be neither the first nor the last character, so both
  // parts hold at least one character, which front() and back() below rely on.
  const auto at = supportAddress.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == supportAddress.size()) return std::nullopt;
  const std::string_view local = supportAddress.substr(0, at), domain = supportAddress.substr(at + 1);
  for (char c : local)
    if (!VOSSA_FILE::isAddressCharacter(c, true)) return std::nullopt;
  for (char c : domain)
    if (!VOSSA_FILE::isAddressCharacter(c, false)) return std::nullopt;
  if (domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string_view::npos) return std::nullopt;
  // The address goes in as it stands, since the checks above refused the signs that would cut it
  // short, such as '?' and '#'.
  return "mailto:" + std::string(supportAddress) + "?subject=Vossa%20for%20Linux";
}

// ---- Deleting ----------------------------------------------------------------------------------

void MainMenuController::confirmDelete() {
  using namespace VOSSA_FILE;
  // One question at a time: a second trigger is ignored until the open alert has been answered.
  if (confirming_) return;
  const Section section = *router_.section;
  // Over the main window, whose selection is deleted; else over whichever window is active.
  QWidget* over = windows_ && windows_->mainWindow() && windows_->mainWindow()->isVisible() ? windows_->mainWindow()
                                                                                            : QApplication::activeWindow();
  // The answer may come after this function has returned, when another item is selected. The
  // callback therefore keeps the id and the action it was made with, and what the alert named is
  // what gets deleted.
  const auto ask = [this, over](features::Alert alert, std::function<void(const UUID&)> proceed, const UUID& id) {
    // Set before present(): if the answer came during that call, setting it afterwards would leave
    // it true and block later deletions.
    confirming_ = true;
    alerts_.present(std::move(alert), over,
                    guarded(alive_, [this, proceed = std::move(proceed), id](features::AlertAnswer answer) {
                      confirming_ = false;
                      if (answer == features::AlertAnswer::confirm) proceed(id);
                    }));
  };

  if (section == Section::blocks && router_.selectedBlock->has_value()) {
    if (const auto block = model_.block(**router_.selectedBlock)) {
      return ask({Copy::Blocks::deleteTitle(block->name), Copy::Blocks::deleteDetail(), Copy::Blocks::delete_(),
                  Copy::Blocks::cancel()},
                 [this](const UUID& id) { deleteBlock(id); }, block->id);
    }
  }
  // A blocks section without a Block to ask about also gets here and ends, as the section is not
  // lists.
  if (section != Section::lists || !router_.selectedList->has_value()) return;
  const auto list = model_.list(**router_.selectedList);
  if (!list) return;
  ask(features::listDeleteAlert(*list, *model_.blocks, Copy::interfaceLocale(model_.env().locale())),
      [this](const UUID& id) { deleteList(id); }, list->id);
}

std::string MainMenuController::until(const domain::ActiveSource& source) const {
  // An ultra-hard limit goes before the interval's end: with an interval ending at 17:00 and a
  // limit at 18:00, the text says 18:00, written for the environment's locale and time zone.
  const Date end = source.ultraHardUntil.value_or(source.interval.end());
  return copy::Format::time(end, model_.env().locale(), model_.env().calendar().timeZone());
}

void MainMenuController::showRefusal(std::string message) { model_.toast.set(appcore::Toast(std::move(message))); }

void MainMenuController::deleteBlock(const UUID& id) {
  namespace Copy = copy::Copy;
  // Deleted elsewhere while the alert was open: nothing left to do or to say.
  const auto block = model_.block(id);
  if (!block) return;
  if (model_.deleteBlock(id).has_value()) {
    // The user may have selected another Block while the alert was open; that selection is kept,
    // and it is cleared just when it still points at the deleted Block.
    if (*router_.selectedBlock == std::optional<UUID>(id)) router_.selectedBlock.set(std::nullopt);
    return;
  }
  // Refused: the Block stays selected and the user hears why, as the Blocks list says it.
  for (const domain::ActiveSource& source : model_.plan->sources()) {
    const auto* running = source.kind.asBlock();
    // A Block that is itself running is named with the time it ends. If none of the sources is
    // this Block, the general refusal text below is shown.
    if (running && running->id == id) return showRefusal(Copy::Blocks::deleteUnavailable(block->name, until(source)));
  }
  showRefusal(model_.quitRefusalText().value_or(Copy::Blocks::firmSummary()));
}

void MainMenuController::deleteList(const UUID& id) {
  using VOSSA_FILE::contains;
  namespace Copy = copy::Copy;
  const auto list = model_.list(id);
  if (!list) return;
  if (model_.deleteList(id).has_value()) {
    if (*router_.selectedList == std::optional<UUID>(id)) router_.selectedList.set(std::nullopt);
    return;
  }
  // Refused: the list stays selected; the toast names what holds it, as the list editor does.
  for (const domain::ActiveSource& source : model_.plan->sources()) {
    if (const auto* running = source.kind.asBlock()) {
      const auto block = model_.block(running->id);
      if (block && contains(block->listIDs, id)) return showRefusal(Copy::Lists::guarded(source.name, until(source)));
    } else if (source.kind.asFocus() && model_.focus->has_value() && contains((*model_.focus)->listIDs, id)) {
      return showRefusal(Copy::Lists::guarded(source.name, until(source)));
    }
  }
  // Looked at after the sources, so a running Block or focus, whose message can name an end time,
  // is preferred over the filter, whose message is given just the list's name.
  if (const auto& filter = *model_.focusFilter; filter && contains(filter->listIDs, id))
    return showRefusal(Copy::FocusFilter::blocked(list->name));
  showRefusal(model_.quitRefusalText().value_or(Copy::Blocks::firmSummary()));
}

// ---- Windows -----------------------------------------------------------------------------------

void MainMenuController::attach(QWidget& window) {
  VOSSA_FILE::assertMainThread();
  if (!menu_) return;
  // The bar goes into the window named "main" alone. Setting it on the layout makes the window its
  // parent, so attaching that window again does not set it twice.
  if (window.objectName() == QLatin1String("main") && menu_->parentWidget() != &window) {
    if (QLayout* layout = window.layout()) layout->setMenuBar(menu_);
  }
  // Each attached window gets the items themselves, which makes the shortcuts work where there is
  // no bar and brings in the hidden Ctrl+= item. Adding an action a second time does not double it
  // in Qt. An item with a submenu is left out.
  for (const auto& built : items_)
    if (built.item && !built.item->menu()) window.addAction(built.item);
}

void MainMenuController::attachTo(WindowCoordinator& windows) {
  // Windows made from now on come through this hook, those that already exist through the loop
  // below; a window not made yet is null there and is passed over.
  windows.onWindowMade = guarded(alive_, [this](QWidget& window) { attach(window); });
  for (QWidget* window :
       {windows.mainWindow(), windows.settingsWindow(), static_cast<QWidget*>(windows.breatheWindow()),
        windows.firstRunWindow(), windows.keyboardShortcutsWindow()})
    if (window) attach(*window);
}

}  // namespace vossa::app
