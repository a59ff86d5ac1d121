/*
 * Shows the popover from a PopoverState snapshot and turns clicks and keys into calls on the
 * router or the model. Each showing clears the acted_ latch, takes a fresh snapshot in rebuild and
 * pushes it into the widgets through layOut; a repeating tick does the same until the screen
 * hides. Actions must first pass claimAction, so one showing carries out at most one. focused_ is
 * the keyboard position shared by the arrow keys, Return and the event filter. An outer view sets
 * the text size from the settings, and the screen inside caps it by language.
 */
#include <VossaFeatures/PopoverView.h>

#include "LineSymbol.h"

#include <DomainModel/RawValue.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/SystemSettingsPane.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/BiggerText.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Numbers.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Popover.h>
#include <VossaFeatures/InvisibleShortcut.h>
#include <VossaFeatures/PhonePromo.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Popover = copy::Copy::Popover;
using design::MacTypeRole;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Absent text stays absent instead of becoming an empty string, so the receiving value can tell
// the two apart.
std::optional<QString> qs(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return QString::fromStdString(*s);
}

// 1/0, true/false, yes/no (any case); none for anything else.
std::optional<bool> flag(const char* value) {
  if (!value) return std::nullopt;
  // Trimming and lowering come first, so " Yes " reads as true. "2" or "on" matches neither line
  // and gives none, which leaves the default to the caller.
  const QString v = QString::fromUtf8(value).trimmed().toLower();
  if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes")) return true;
  if (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("no")) return false;
  return std::nullopt;
}

// The result is filled by position, so the order here has to follow the fields of NowRow::Value.
// The unlock line stays empty unless the state carries one.
design::NowRow::Value nowValue(const PopoverState::Now& now) {
  std::optional<design::UnlockLine::Value> unlock;
  if (now.unlock) unlock = design::UnlockLine::Value{qs(now.unlock->text), qs(now.unlock->timeLeft)};
  return {now.lead,     qs(now.title),     qs(now.detail), qs(now.mode),
          now.progress, std::move(unlock), qs(now.next),   qs(now.sentence)};
}

// Today's three numbers in plain digits, or their empty form, with the sentence read for them.
design::TodayNumbers::Value numbersValue(const std::optional<domain::DayCounts>& counts) {
  // Without counts the number stays empty while its label remains, so the three columns keep their
  // places.
  auto number = [&](const std::string& label, auto value) {
    std::optional<QString> shown;
    if (counts) shown = QString::number(value(*counts));
    return design::TodayNumber{qs(label), shown, qs(label)};
  };
  std::vector<design::TodayNumber> numbers{
      number(Popover::breaths(), [](const domain::DayCounts& c) { return c.breaths; }),
      number(Popover::minBreathed(), [](const domain::DayCounts& c) { return c.minutesBreathed(); }),
      number(Popover::stayedOff(), [](const domain::DayCounts& c) { return c.stayedOff; }),
  };
  // The sentence takes the same three values in the same order as the columns above; the two have
  // to change together.
  const std::string spoken = counts ? Popover::numbers(counts->breaths, counts->minutesBreathed(), counts->stayedOff)
                                    : Popover::numbersEmpty();
  return {std::move(numbers), design::NumbersStyle::popover, qs(spoken)};
}

design::BreatheNowButton::Value breatheValue(const PopoverState& state, std::function<void()> action) {
  return {qs(Popover::breatheNow()), qs(Popover::breatheDetail(state.breatheMinutes)), qs(state.breatheShortcut),
          design::BreatheNowPlacement::popover, std::move(action)};
}

// Whether a pane is one of the settings window's.
bool isKnownPane(appcore::Router::SettingsPane pane) {
  // Looks the value up among the enum's listed cases, so a pane outside that list is refused
  // before it reaches the router.
  const auto panes = domain::allCases<appcore::Router::SettingsPane>();
  return std::find(panes.begin(), panes.end(), pane) != panes.end();
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- PopoverScreen

PopoverScreen::PopoverScreen(appcore::AppModel& model, appcore::Router& router, ScreenReaderQuery screenReader,
                             QWidget* parent)
    : QWidget(parent), model_(model), router_(router), screenReader_(std::move(screenReader)) {
  using namespace VOSSA_FILE;
  // The screen touches the model and widgets directly, so it has to be built on the main thread,
  // as rebuild also insists.
  model_.executor().assertMainThread();
  // The snapshot has to exist first: the widgets below take their opening values from it.
  state_.emplace(model_, model_.env().clocks->now(), KeyText::Style::names);

  now_ = new design::NowRow(nowValue(state_->now));
  auto* hairline = new design::Hairline;
  numbers_ = new design::TodayNumbers(numbersValue(state_->numbers));
  breathe_ = new design::BreatheNowButton(breatheValue(*state_, [this] { breatheNow(); }));
  breathe_->setObjectName(QString::fromLatin1(breatheNowIdentifier));

  rowsColumn_ = new QWidget;
  rowsColumn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* rows = new QVBoxLayout(rowsColumn_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);

  // Starts blank and without an action. layOut fills in both when the state has a fix, and hides
  // the line when it has none.
  fix_ = new design::FixLine({QString(), design::NowAction{qs(Popover::fix()), {}}});

  // The phone row: the phone symbol before the title, the site's name and an arrow after it.
  const QString hint = qs(copy::Copy::Window::phoneHint());
  phone_ =
      new design::PopoverRow({qs(copy::Copy::Window::phoneTitle()), qs(Popover::phoneSite()), [this] { openPhone(); }});
  phone_->setObjectName(QString::fromLatin1(phoneIdentifier));
  // The symbols go into the row's own layout. Were that not a horizontal box, the row would show
  // without them.
  if (auto* line = qobject_cast<QHBoxLayout*>(phone_->layout())) {
    line->insertWidget(
        0,
        new LineSymbol("iphone", MacTypeRole::body, design::FontWeight::regular, design::Palette::textPrimary, phone_),
        0, Qt::AlignVCenter);
    line->addWidget(new LineSymbol("arrow.up.right", MacTypeRole::body, design::FontWeight::regular,
                                   design::Palette::textSecondary, phone_),
                    0, Qt::AlignVCenter);
  }
  design::PlainText::setToolTip(phone_, hint);
  phone_->setAccessibleDescription(hint);
  design::AccessibleElement link;
  link.label = qs(copy::Copy::Window::phoneTitle());
  link.traits.isLink = true;
  design::setAccessibleElement(phone_, link);

  // The widgets are given in display order. The fix line and the phone row are both placed here,
  // but layOut leaves just one of them visible.
  auto* content = new design::PopoverContent({now_, hairline, numbers_, breathe_, rowsColumn_, fix_, phone_}, this);
  design::setAccessibleElement(content, design::AccessibleElement::container(qs(Popover::groupLabel())));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(content);

  // These two widgets live as long as the screen, so one filter each is enough. The rows between
  // them get theirs in placeRows whenever they are made.
  breathe_->installEventFilter(this);
  phone_->installEventFilter(this);

  InvisibleShortcuts::attach(*this, {
                                        {NamedKey::downArrow, {}, [this] { moveFocus(+1); }},
                                        {NamedKey::upArrow, {}, [this] { moveFocus(-1); }},
                                        {NamedKey::return_, {}, [this] { activateFocused(); }},
                                        {NamedKey::escape, {}, [this] { close(); }},
                                    });
  // Fills the rows now, so the screen has its real content and size before it is first shown.
  layOut();
}

PopoverScreen::~PopoverScreen() = default;

// The match is exact: "en" allows two steps, while another tag, even "en-GB", allows one.
int PopoverScreen::textStepsLimit(std::string_view language) { return language == "en" ? 2 : 1; }

int PopoverScreen::textStepsLimit() {
  // Worked out at the first call and kept for the life of the process.
  static const int limit = textStepsLimit(copy::Copy::shownLanguage());
  return limit;
}

// Read from the environment once, at the first call. An unset or unreadable value counts as off.
bool PopoverScreen::fullKeyboardAccess() {
  static const bool on = VOSSA_FILE::flag(std::getenv("VOSSA_FULL_KEYBOARD_ACCESS")).value_or(false);
  return on;
}

// The stops for the arrow keys, top to bottom. The phone row drops out while a fix shows, because
// layOut hides it then. Two rows and no fix give four stops; the same rows with a fix give three.
std::vector<PopoverItem> PopoverScreen::focusOrder(const PopoverState& state) {
  std::vector<PopoverItem> order{PopoverItem::breatheNow};
  for (const PopoverState::Row& row : state.rows) order.push_back(row.id);
  if (!state.fix) order.push_back(PopoverItem::phone);
  return order;
}

// Replaces the whole snapshot and then lays it out, in that order, since layOut reads state_.
// References into the old snapshot end here, so code that outlives a rebuild must hold copies.
void PopoverScreen::rebuild() {
  model_.executor().assertMainThread();
  ++rebuilds_;
  applyTextLimit();
  state_.emplace(model_, model_.env().clocks->now(), KeyText::Style::names);
  layOut();
}

// Reads the parent's steps, not this widget's own, because its own are already capped and could
// not grow again. With a limit of 2, 3 steps around give 2, and 1 stays 1.
void PopoverScreen::applyTextLimit() {
  // The steps around the screen, capped at the language's limit.
  const int around = design::environment(parentWidget()).vossaBiggerText.steps;
  design::setVossaBiggerText(this, design::BiggerText(std::min(around, textStepsLimit())));
}

bool PopoverScreen::event(QEvent* event) {
  // The steps around it changed (the settings, or a new parent): the cap follows at once.
  if (event->type() == design::EnvironmentChangeEvent::eventType()) applyTextLimit();
  return QWidget::event(event);
}

// Updates the standing widgets in place instead of making new ones, so a tick does not disturb the
// focus while the row ids stay the same.
void PopoverScreen::layOut() {
  using namespace VOSSA_FILE;
  const PopoverState& state = *state_;
  now_->set(nowValue(state.now));
  numbers_->set(numbersValue(state.numbers));
  breathe_->set(breatheValue(state, [this] { breatheNow(); }));
  placeRows();
  if (state.fix) {
    // Copied because the button's action outlives this snapshot: the next rebuild replaces state_,
    // and a reference would dangle.
    const PopoverState::Fix fix = *state.fix;
    fix_->set({qs(fix.text), design::NowAction{qs(Popover::fix()), [this, fix] { openFix(fix); }}});
  }
  fix_->setVisible(state.fix.has_value());
  phone_->setVisible(!state.fix.has_value());
  // The phone row has just been hidden, so the focus is dropped instead of staying on a control
  // that cannot be seen.
  if (state.fix && focused_ == PopoverItem::phone) setFocused(std::nullopt);
}

// Row widgets are remade when the list of ids or its order changes. Otherwise just their titles,
// shortcuts and actions are set again.
void PopoverScreen::placeRows() {
  const std::vector<PopoverState::Row>& rows = state_->rows;
  std::vector<PopoverItem> ids;
  for (const PopoverState::Row& row : rows) ids.push_back(row.id);
  if (ids != rowIds_) {
    // Other rows: made again, in the new order. A focused row that went leaves no focus.
    for (auto& [id, row] : rows_) delete row;
    rows_.clear();
    for (PopoverItem id : ids) {
      // Made blank, as the loop at the end fills in the text. The action holds the id and not the
      // row, so it does not depend on this widget's pointer.
      auto* row = new design::PopoverRow({QString(), std::nullopt, [this, id] { perform(id); }}, rowsColumn_);
      row->installEventFilter(this);
      rowsColumn_->layout()->addWidget(row);
      rows_[id] = row;
    }
    rowIds_ = ids;
    // The breathe button and the phone row are never in rows_, so they are left out of this test;
    // otherwise their focus would be lost whenever the rows change.
    if (focused_ && focused_ != PopoverItem::breatheNow && focused_ != PopoverItem::phone && !rows_.contains(*focused_))
      setFocused(std::nullopt);
  }
  for (const PopoverState::Row& row : rows) {
    rows_[row.id]->set({VOSSA_FILE::qs(row.title), VOSSA_FILE::qs(row.shortcut), [this, id = row.id] { perform(id); }});
  }
}

// Gives null for an item that cannot take the focus now: the phone row while a fix shows, or a row
// the state does not list.
QWidget* PopoverScreen::widget(PopoverItem item) const {
  if (item == PopoverItem::breatheNow) return breathe_;
  if (item == PopoverItem::phone) return state_->fix ? nullptr : phone_;
  const auto found = rows_.find(item);
  return found == rows_.end() ? nullptr : found->second;
}

// Stores the item before moving the focus, so the FocusIn event this causes finds focused_ already
// in agreement.
void PopoverScreen::setFocused(std::optional<PopoverItem> item) {
  focused_ = item;
  QWidget* target = item ? widget(*item) : nullptr;
  if (target) {
    target->setFocus(Qt::OtherFocusReason);
  } else if (QWidget* current = focusWidget(); current && isAncestorOf(current)) {
    // Nothing focused: the screen keeps the keys, no control shows a focus look.
    setFocus(Qt::OtherFocusReason);
  }
}

// Keeps focused_ in step with focus changes that did not start in setFocused, so the next arrow
// key goes on from there. The event is only observed, never swallowed.
bool PopoverScreen::eventFilter(QObject* watched, QEvent* event) {
  // A click or the framework's own keyboard navigation moved the focus onto an item.
  if (event->type() == QEvent::FocusIn) {
    for (PopoverItem item : focusOrder(*state_)) {
      if (widget(item) == watched) {
        focused_ = item;
        break;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The order matters: the latch opens for a new action, the snapshot is refreshed, and then the
// focus is chosen from current items.
void PopoverScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  acted_ = false;
  rebuild();
  // A second show event without a hide between them keeps the running tick and does not start
  // another.
  if (!tick_) {
    tick_ = model_.executor().repeating(tickInterval, tickTolerance, guarded(alive_, [this] { rebuild(); }));
  }
  focusOnAppear();
}

// Stops the refreshing while hidden and clears the focus. focusOnAppear relies on this, since its
// late answer acts only when nothing is focused.
void PopoverScreen::hideEvent(QHideEvent* event) {
  tick_.reset();
  setFocused(std::nullopt);
  QWidget::hideEvent(event);
}

// The first caller wins and the rest get false until the next showEvent. On a double click, the
// second click therefore does nothing.
bool PopoverScreen::claimAction() {
  model_.executor().assertMainThread();
  if (acted_) return false;
  acted_ = true;
  return true;
}

void PopoverScreen::closePopover() {
  if (router_.closePopover) router_.closePopover();
}

// The cases that call router_.show leave closing to the router. Ending a focus and opening the
// phone page show nothing through it, so they close the popover themselves.
void PopoverScreen::perform(PopoverItem item) {
  using Router = appcore::Router;
  if (!claimAction()) return;
  switch (item) {
    case PopoverItem::breatheNow: router_.show(Router::Window::breathe(model_.settings->session())); break;
    case PopoverItem::focusNow: router_.show(Router::Section::today, Router::Sheet::focus()); break;
    case PopoverItem::endFocus:
      model_.stopGentleFocus();
      closePopover();
      break;
    case PopoverItem::endFocusEarly: {
      std::optional<UUID> focus;
      // Read at the moment of the click, not from the snapshot, so it names the session running
      // now, or none if it has ended since the last tick.
      if (const auto& session = *model_.focus) focus = session->id;
      router_.show(Router::Section::today, Router::Sheet::endEarly(std::nullopt, focus));
      break;
    }
    case PopoverItem::openVossa: router_.show(Router::Window::main()); break;
    case PopoverItem::settings: router_.show(Router::Window::settings()); break;
    case PopoverItem::phone:
      PhonePromo::open(model_, PhonePromo::address());
      closePopover();
      break;
  }
}

void PopoverScreen::breatheNow() { perform(PopoverItem::breatheNow); }

void PopoverScreen::openPhone() { perform(PopoverItem::phone); }

void PopoverScreen::openFix(const PopoverState::Fix& fix) {
  if (!claimAction()) return;
  // A pane the settings window does not have is fixed where a missing pane is: the login items.
  if (fix.pane && VOSSA_FILE::isKnownPane(*fix.pane)) {
    router_.show(appcore::Router::Window::settings(*fix.pane));
    return;
  }
  // This opens outside the router, so the popover has to be closed here.
  model_.openSystemSettings(appcore::SystemSettingsPane::loginItems);
  closePopover();
}

// The order is worked out anew for each key press, so it matches the rows now shown. After an
// action the arrows do nothing.
void PopoverScreen::moveFocus(int by) {
  if (acted_) return;
  const std::vector<PopoverItem> order = focusOrder(*state_);
  setFocused(features::move(focused_, by, order));
}

// With nothing focused, Return starts breathing, as a click on the main button would.
void PopoverScreen::activateFocused() { perform(focused_.value_or(PopoverItem::breatheNow)); }

// Closing claims the action too, so Escape after a choice has no effect, and neither does a choice
// after Escape.
void PopoverScreen::close() {
  if (!claimAction()) return;
  closePopover();
}

// With full keyboard access the first button takes the focus at once. Otherwise it does so only if
// a screen reader is reported running; without a query, nothing is focused.
void PopoverScreen::focusOnAppear() {
  if (fullKeyboardAccess()) {
    setFocused(PopoverItem::breatheNow);
    return;
  }
  if (!screenReader_) return;
  // The answer may come after the popup closed, or after the person moved the focus: then it
  // changes nothing.
  screenReader_(guarded(alive_, [this](bool runs) {
    if (runs && isVisible() && !focused_ && !acted_) setFocused(PopoverItem::breatheNow);
  }));
}

// ---- PopoverView

PopoverView::PopoverView(appcore::AppModel& model, appcore::Router& router, ScreenReaderQuery screenReader,
                         QWidget* parent)
    : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("popoverView"));
  design::setVossaSystemAccessibility(this);
  screen_ = new PopoverScreen(model, router, std::move(screenReader), this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(screen_);
  // Lets the text size follow a settings change while the popover is open, without waiting for the
  // next showing.
  settings_ = model_.settings.changed().connect([this](const appcore::MacSettings&) { applyTextSize(); });
  applyTextSize();
}

// Puts the offset into temporary settings so that it goes through the same conversion as the live
// view, then applies the language's cap. If the offset converts to 2 steps, "en" shows 2 and "de"
// shows 1.
int PopoverView::shownSteps(int textSizeOffset, std::string_view language) {
  appcore::MacSettings settings;
  settings.textSizeOffset = textSizeOffset;
  return std::min(settings.biggerTextSteps(), PopoverScreen::textStepsLimit(language));
}

void PopoverView::showEvent(QShowEvent* event) {
  applyTextSize();
  QWidget::showEvent(event);
}

// Sets the uncapped steps on this outer view. The screen reads them from its parent and applies
// the cap itself.
void PopoverView::applyTextSize() {
  design::setVossaBiggerText(this, design::BiggerText(model_.settings->biggerTextSteps()));
}

}  // namespace vossa::features
