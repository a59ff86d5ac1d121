/*
 * Builds the pages of the first-run flow as Qt widgets and keeps them in step with the flow model
 * and the app model. The setup, browsers and done pages turn model state into a plain `Look` value
 * first, and their `refresh` then carries it over to the widgets. Model signals call `refresh`
 * through connections guarded by `alive_`, so a page follows changes made elsewhere. Presses on
 * the browser rows go the other way, into the flow model, whose changes then come back as signals.
 * All work on model state happens on the main thread.
 */
#include <VossaFeatures/FirstRun/FirstRunSteps.h>

#include <VossaFeatures/ExtensionPrompt.h>
#include <VossaFeatures/FirstRun/ClockText.h>
#include <VossaFeatures/FirstRun/FirstRunIllustrations.h>
#include <VossaFeatures/IdleBreath.h>
#include <VossaFeatures/KeyText.h>

#include "../CentredText.h"

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaAppCore/SystemSetup.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Typography.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Palette = design::Palette;
namespace FirstRun = copy::Copy::FirstRun;
using design::MacTypeRole;
using design::RoleText;

QString qt(const std::string& text) { return QString::fromStdString(text); }
// Rounds up to whole points, so a frame is not smaller than its design size: 12.5 gives 13, while
// 12 stays 12.
int points(double v) { return static_cast<int>(std::ceil(v)); }

// Passing `owner` to the layout installs it there, so `owner->layout()` finds it later and widgets
// added to it become children of `owner`.
QVBoxLayout* column(QWidget* owner, double spacing) {
  auto* stack = new QVBoxLayout(owner);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(points(spacing));
  return stack;
}

// The label comes back without a parent. The layout that takes it in gives it one, and with that
// an owner.
RoleText* text(MacTypeRole role, const design::VossaColor& color, const QString& words,
               std::optional<design::FontWeight> weight = std::nullopt) {
  auto* label = new RoleText(role, weight, color, RoleText::Wrap::lines);
  label->setText(words);
  return label;
}

// Body text: `body` in the primary colour, wrapping.
RoleText* bodyText(const std::string& words) { return text(MacTypeRole::body, Palette::textPrimary, qt(words)); }

// The text column of a two-column page: its parts 12 pt apart.
QWidget* textColumn(const std::vector<QWidget*>& parts) {
  auto* holder = new QWidget;
  QVBoxLayout* stack = column(holder, FirstRunTwoColumns::textSpacing);
  for (QWidget* part : parts) stack->addWidget(part);
  return holder;
}

// A page that stands at the top of the space it is given: `spacing` between its parts, `top`
// above the first.
QVBoxLayout* page(QWidget* owner, double spacing, double top) {
  QVBoxLayout* stack = column(owner, spacing);
  // `column` sets all margins to zero, so the top margin has to be set after it. The parts keep to
  // the top only if the caller closes the column with a stretch.
  stack->setContentsMargins(0, points(top), 0, 0);
  return stack;
}

// The symbol of a setup row: 14 pt medium in `accentText` on a 32 pt `surfacePlum` circle.
class SymbolDisc final : public QWidget {
 public:
  explicit SymbolDisc(std::string symbol) : symbol_(std::move(symbol)) {
    setFixedSize(points(FirstRunSetupStep::symbolFrame), points(FirstRunSetupStep::symbolFrame));
    // The row's title and detail already say what the symbol stands for, so assistive technology
    // skips it.
    design::setAccessibilityHidden(this);
  }
  void setSymbol(const std::string& symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Read at each paint rather than kept, so the colours resolve against the surroundings the
    // widget has at that moment.
    const design::EnvironmentValues environment = design::environment(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF frame(0, 0, FirstRunSetupStep::symbolFrame, FirstRunSetupStep::symbolFrame);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::surfacePlum.resolve(environment));
    painter.drawEllipse(frame);
    // The symbol's box is centred on the circle: in a 32 pt frame, a side of 18 would start at 16
    // - 9 = 7.
    const double side = design::Symbols::side(FirstRunSetupStep::symbolSize);
    design::Symbols::paint(painter,
                           QRectF(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side), symbol_,
                           Palette::accentText.resolve(environment), design::FontWeight::medium);
  }

 private:
  std::string symbol_;
};

// A chip that shows its text in a style, made again when the style or symbol changes.
design::VossaChip* makeChip(const QString& words, design::VossaChip::Style style,
                            std::optional<std::string> symbol) {
  return new design::VossaChip(words, style, std::move(symbol));
}

// Puts `replacement` where `old` is in `layout` and lets `old` go at once (out of the tree) or,
// when it may be running a handler now, on a later turn.
void replaceWidget(QLayout* layout, QWidget* old, QWidget* replacement) {
  // Does nothing without an `old`, so callers test for one first and use `addWidget` on the first
  // pass.
  if (old) {
    // The layout hands back the item that held `old` and no longer owns it, so it is deleted here.
    // The item is only the wrapper; the widget itself lives on until `deleteLater`.
    delete layout->replaceWidget(old, replacement);
    // Hidden before it loses its parent, because a widget without a parent is a window of its own.
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
}

// ---- A setup row

class SetupRow final : public QWidget {
 public:
  explicit SetupRow(const FirstRunSetupStep::Row& row) {
    setMinimumHeight(points(FirstRunSetupStep::rowMinHeight));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(points(FirstRunSetupStep::rowSpacing));
    disc_ = new SymbolDisc(row.symbol);
    auto* titles = new QWidget;
    QVBoxLayout* stack = column(titles, 0);
    title_ = text(MacTypeRole::body, Palette::textPrimary, row.title, design::FontWeight::semibold);
    detail_ = text(MacTypeRole::callout, Palette::textSecondary, row.detail);
    stack->addWidget(title_);
    stack->addWidget(detail_);
    titles->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(disc_, 0, Qt::AlignVCenter);
    line->addWidget(titles, 1, Qt::AlignVCenter);
    // Needed before `set`, which puts the chip into this layout.
    line_ = line;
    set(row);
    design::setAccessibleElement(this, design::AccessibleElement::combining());
  }

  void set(const FirstRunSetupStep::Row& row) {
    disc_->setSymbol(row.symbol);
    title_->setText(row.title);
    detail_->setText(row.detail);
    // The chip depends only on `isOn` and `tag`, so a change in the words alone keeps it. `row_`
    // is then left as it was, which is enough because only those two fields are read from it, and
    // they are equal here.
    if (chip_ && row_ && row_->isOn == row.isOn && row_->tag == row.tag) return;
    // A row that is on shows the checkmark chip in place of its tag. Style and symbol are given
    // when a chip is made, so a change of state needs a new chip.
    design::VossaChip* chip = row.isOn ? makeChip(qt(FirstRun::alreadyOn()), design::VossaChip::Style::status,
                                                  std::string("checkmark"))
                                       : makeChip(row.tag, design::VossaChip::Style::mode, std::nullopt);
    if (chip_) {
      replaceWidget(line_, chip_, chip);
    } else {
      line_->addWidget(chip, 0, Qt::AlignVCenter);
    }
    chip_ = chip;
    row_ = row;
  }
  design::VossaChip* chip() const { return chip_; }

 private:
  QHBoxLayout* line_;
  SymbolDisc* disc_;
  RoleText* title_;
  RoleText* detail_;
  design::VossaChip* chip_ = nullptr;
  std::optional<FirstRunSetupStep::Row> row_;
};

}  // namespace VOSSA_FILE
}  // namespace

// ---- Setup overview

FirstRunSetupStep::Look FirstRunSetupStep::look(const FirstRunModel& firstRun) {
  using VOSSA_FILE::qt;
  namespace FR = copy::Copy::FirstRun;
  const appcore::AppModel& model = firstRun.model();
  // These four checks follow the same rules as `FirstRunModel::isSatisfied`, so a row reads as on
  // just when `next` would pass its step. A change to one side belongs in the other as well.
  const bool trusted = model.env().setup->isAccessibilityTrusted();
  const auto& browsers = model.browsers();
  const bool covered = !browsers.empty() && std::all_of(browsers.begin(), browsers.end(), [](const auto& entry) {
    return entry.state == blocking::BrowserCoverage::State::covered;
  });
  const bool notifications = *model.notificationPermission == appcore::NotificationPermission::allowed;
  return Look{qt(firstRun.breathFinished() ? FR::setupTitle() : FR::setupTitleSkipped()),
              {{{"macwindow", qt(FR::needWindows()), qt(FR::needWindowsDetail()), trusted, qt(FR::recommended())},
                {"globe", qt(FR::needWebsites()), qt(FR::needWebsitesDetail()), covered, qt(FR::optional())},
                {"power", qt(FR::needLogin()), qt(FR::needLoginDetail()), model.opensAtLogin(), qt(FR::needed())},
                {"bell", qt(FR::needNotifications()), qt(FR::needNotificationsDetail()), notifications,
                 qt(FR::recommended())}}}};
}

FirstRunSetupStep::FirstRunSetupStep(FirstRunModel& firstRun, QWidget* parent)
    : QWidget(parent), firstRun_(firstRun) {
  using namespace VOSSA_FILE;
  firstRun_.model().executor().assertMainThread();
  // Must be ready before the header and the card are made, since both take their words from it.
  look_ = look(firstRun_);
  QVBoxLayout* stack = page(this, spacing, topPadding);
  header_ = new FirstRunHeader({look_.title, qt(FirstRun::setupDetail())});
  card_ = new FirstRunCard([this] {
    std::vector<QWidget*> rows;
    // `rows_` keeps the order of `look_.rows`, because `refresh` pairs the two by index. Each
    // entry is a `SetupRow`, which the casts in `chips` and `refresh` depend on.
    for (const Row& row : look_.rows) rows.push_back(new SetupRow(row));
    rows_ = rows;
    return rows;
  });
  card_->setAccessibleLabel(qt(FirstRun::needsLabel()));
  stack->addWidget(header_);
  stack->addWidget(card_);
  stack->addWidget(new FirstRunNote({qt(FirstRun::setupNote())}));
  stack->addStretch(1);

  appcore::AppModel& model = firstRun_.model();
  // Takes whatever arguments a signal carries and ignores them; `refresh` reads the current state
  // itself. One handler can thus serve four signals of different types.
  const auto again = [this](const auto&...) { refresh(); };
  connections_.push_back(firstRun_.breathFinishedChanged().connect(guarded(alive_, again)));
  connections_.push_back(model.health.changed().connect(guarded(alive_, again)));
  connections_.push_back(model.notificationPermission.changed().connect(guarded(alive_, again)));
  connections_.push_back(model.changed.connect(guarded(alive_, again)));
}

FirstRunSetupStep::~FirstRunSetupStep() = default;

std::vector<design::VossaChip*> FirstRunSetupStep::chips() const {
  std::vector<design::VossaChip*> out;
  for (QWidget* row : rows_) out.push_back(static_cast<VOSSA_FILE::SetupRow*>(row)->chip());
  return out;
}

void FirstRunSetupStep::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Access is asked of the system rather than read from an observed value, so it may have changed
  // with no signal while the page was hidden.
  refresh();
}

void FirstRunSetupStep::refresh() {
  firstRun_.model().executor().assertMainThread();
  Look now = look(firstRun_);
  // Several signals may tell of the same change, so an equal look ends here without touching a
  // widget.
  if (now == look_) return;
  look_ = std::move(now);
  // Only the title depends on the state; the detail is taken over from the header as it stands.
  header_->set({look_.title, header_->value().detail});
  for (std::size_t i = 0; i < rows_.size() && i < look_.rows.size(); ++i)
    static_cast<VOSSA_FILE::SetupRow*>(rows_[i])->set(look_.rows[i]);
}

// ---- Window access

FirstRunAccessStep::FirstRunAccessStep(QWidget* parent) : QWidget(parent) {
  using namespace VOSSA_FILE;
  // Fixed words and a picture: the page depends on no state, so it needs neither the model nor a
  // `refresh`.
  QVBoxLayout* stack = column(this, 0);
  stack->addWidget(new FirstRunTwoColumns(
      new AccessIllustration,
      textColumn({new FirstRunTitle({qt(FirstRun::accessTitle())}), bodyText(FirstRun::accessBody()),
                  new FirstRunNote({qt(FirstRun::accessPrivacy())}), new FirstRunNote({qt(FirstRun::accessWithout())})})));
}

FirstRunAccessWaitStep::FirstRunAccessWaitStep(FirstRunModel& firstRun, bool breathesAtRest, QWidget* parent)
    : QWidget(parent), firstRun_(firstRun), breathesAtRest_(breathesAtRest) {
  using namespace VOSSA_FILE;
  orb_ = new design::Orb(orbSize, design::OrbPose::rest, false);
  orb_->setFixedSize(points(orbSize), points(orbSize));
  // The orb is decoration. Once it is hidden, the combined element below speaks only the waiting
  // text beside it.
  design::setAccessibilityHidden(orb_);

  // Orb and text share one holder so that the text column can treat them as a single part and
  // `lineTop` can set them a little apart from the body.
  line_ = new QWidget;
  auto* line = new QHBoxLayout(line_);
  line->setContentsMargins(0, points(lineTop), 0, 0);
  line->setSpacing(points(lineSpacing));
  line->addWidget(orb_, 0, Qt::AlignVCenter);
  line->addWidget(text(MacTypeRole::callout, Palette::textSecondary, qt(FirstRun::waiting())), 1, Qt::AlignVCenter);
  design::AccessibleElement waiting = design::AccessibleElement::combining();
  waiting.traits.isStaticText = true;
  design::setAccessibleElement(line_, waiting);

  QVBoxLayout* stack = column(this, 0);
  stack->addWidget(new FirstRunTwoColumns(
      new AccessSettingsIllustration,
      textColumn({new FirstRunTitle({qt(FirstRun::waitTitle())}), bodyText(FirstRun::waitBody()), line_})));
}

FirstRunAccessWaitStep::~FirstRunAccessWaitStep() = default;

void FirstRunAccessWaitStep::setBreathesAtRest(bool breathes) {
  breathesAtRest_ = breathes;
  // Applied at once, as the page may already be on screen.
  updateBreath();
}

void FirstRunAccessWaitStep::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateBreath();
}

void FirstRunAccessWaitStep::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateBreath();
}

void FirstRunAccessWaitStep::updateBreath() {
  firstRun_.model().executor().assertMainThread();
  // The orb breathes only while that is wanted and the page is visible. Both conditions are read
  // here, so showing, hiding and `setBreathesAtRest` can come in any order and end in the same
  // state.
  followIdleBreathWhile(breathesAtRest_ && isVisible(), breath_, firstRun_.model(), orb_);
}

// ---- Browsers

std::vector<FirstRunBrowsersStep::RowLook> FirstRunBrowsersStep::look(
    const std::vector<blocking::BrowserCoverage>& browsers, const std::optional<blocking::KnownBrowser>& asking) {
  using VOSSA_FILE::qt;
  namespace FR = copy::Copy::FirstRun;
  using State = blocking::BrowserCoverage::State;
  std::vector<RowLook> rows;
  for (const blocking::BrowserCoverage& entry : browsers) {
    // Starts out as the covered row: a chip, no detail, enabled. The other states overwrite what
    // differs, so the covered case has only its text to add.
    RowLook row{entry.browser, qt(entry.browser.name), std::nullopt, Control::coveredChip, {}, true, {}};
    switch (entry.state) {
      case State::covered: row.controlText = qt(FR::covered()); break;
      case State::needsPermission:
        row.control = Control::allowButton;
        // An empty `asking` equals no browser. If A and B both need permission and A is being
        // asked, A shows the asking text and B still shows Allow, but both buttons are disabled,
        // because the model runs one request at a time.
        row.controlText = qt(asking == entry.browser ? FR::asking() : FR::allow());
        row.isEnabled = !asking.has_value();
        // Names the action even while the request runs.
        row.spokenLabel = qt(FR::browserSpoken(entry.browser.name, FR::allow()));
        break;
      case State::denied:
        row.detail = qt(FR::deniedDetail());
        row.control = Control::settingsButton;
        row.controlText = qt(FR::openSystemSettings());
        row.spokenLabel = row.controlText;
        break;
      case State::notCoveredYet:
        row.detail = qt(FR::uncoveredDetail(entry.browser.name));
        row.control = Control::notCoveredChip;
        row.controlText = qt(FR::notCoveredYet());
        break;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// One browser with a button or a chip at its end. `trailing_` holds either kind and `look_` tells
// which, so the two must change together: the casts in `set`, `button` and `chip` rest on that
// match. Button presses go out through `press_`, and the row itself knows nothing of the flow.
class FirstRunBrowsersStep::BrowserRow final : public QWidget {
 public:
  static bool isButtonKind(Control control) {
    return control == Control::allowButton || control == Control::settingsButton;
  }

  BrowserRow(const RowLook& row, std::shared_ptr<appcore::AppCatalog> catalog, std::function<void()> press)
      : press_(std::move(press)) {
    using namespace VOSSA_FILE;
    setMinimumHeight(points(rowMinHeight));
    line_ = new QHBoxLayout(this);
    line_->setContentsMargins(0, points(rowPadding), 0, points(rowPadding));
    line_->setSpacing(points(rowSpacing));
    icon_ = new BrowserIcon({row.browser, std::move(catalog)});
    auto* titles = new QWidget;
    QVBoxLayout* stack = column(titles, 0);
    name_ = text(MacTypeRole::body, Palette::textPrimary, row.name, design::FontWeight::semibold);
    detail_ = text(MacTypeRole::callout, Palette::textSecondary, {});
    stack->addWidget(name_);
    stack->addWidget(detail_);
    titles->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    design::AccessibleElement names = design::AccessibleElement::combining();
    names.traits.isStaticText = true;
    // Name and detail are spoken as one text, while the row stays a container, so the button at
    // its end can still be reached on its own.
    design::setAccessibleElement(titles, names);
    line_->addWidget(icon_, 0, Qt::AlignVCenter);
    line_->addWidget(titles, 1, Qt::AlignVCenter);
    design::setAccessibleElement(this, design::AccessibleElement::container({}));
    set(row);
  }

  void set(const RowLook& row) {
    using namespace VOSSA_FILE;
    name_->setText(row.name);
    detail_->setText(row.detail.value_or(QString()));
    // A hidden label takes no room in the layout, so a row without a detail has its name centred
    // alone. The label already has a parent here; made visible without one, it would open as a
    // window.
    detail_->setVisible(row.detail.has_value());
    const bool isButton = isButtonKind(row.control);
    // One button serves Allow and Open Settings, so the keyboard focus stays on it when a refusal
    // turns the one into the other.
    if (!trailing_ || !look_ || isButtonKind(look_->control) != isButton || (!isButton && look_->control != row.control)) {
      QWidget* made;
      if (isButton) {
        auto* button = new design::BorderedButton(design::BorderedButton::ControlSize::regular, MacTypeRole::body,
                                                  design::FontWeight::regular);
        QObject::connect(button, &QPushButton::clicked, this, [this] {
          // Calls a copy, so the function stays alive even if the press leads to this row being
          // replaced.
          if (auto press = press_) press();
        });
        made = button;
      } else {
        made = makeChip(row.controlText,
                        row.control == Control::coveredChip ? design::VossaChip::Style::status
                                                            : design::VossaChip::Style::quiet,
                        row.control == Control::coveredChip ? std::optional<std::string>("checkmark") : std::nullopt);
      }
      if (trailing_) {
        replaceWidget(line_, trailing_, made);
      } else {
        line_->addWidget(made, 0, Qt::AlignVCenter);
      }
      trailing_ = made;
    }
    if (isButton) {
      auto* button = static_cast<design::BorderedButton*>(trailing_);
      button->setLabel(row.controlText);
      // Disabled while a request runs, the button gives the keyboard focus away (to the footer's
      // Continue, where Space would move the flow on); it takes it back when the request ends.
      if (!row.isEnabled && button->hasFocus()) focusBack_ = true;
      button->setEnabled(row.isEnabled);
      // Comes after `setEnabled`, as a disabled widget cannot take the focus. The exchange clears
      // the flag, so the focus is taken back once per request and later refreshes leave it where
      // the user has put it.
      if (row.isEnabled && std::exchange(focusBack_, false)) button->setFocus(Qt::OtherFocusReason);
      // The same button changes its role, so its object name is set on each pass to match what a
      // press does now.
      button->setObjectName(row.control == Control::allowButton ? QStringLiteral("firstRun.allow")
                                                                : QStringLiteral("firstRun.openSettings"));
      design::PlainText::setAccessibleName(button, row.spokenLabel);
    } else {
      static_cast<design::VossaChip*>(trailing_)->setText(row.controlText);
    }
    // Stored last: the test for a new control above compares the new row with the previous one.
    look_ = row;
  }

  design::BorderedButton* button() const {
    // Null while the row ends in a chip, so the caller need not know the row's state first.
    return look_ && isButtonKind(look_->control) ? static_cast<design::BorderedButton*>(trailing_) : nullptr;
  }
  design::VossaChip* chip() const { return button() ? nullptr : static_cast<design::VossaChip*>(trailing_); }

 private:
  std::function<void()> press_;
  QHBoxLayout* line_;
  BrowserIcon* icon_;
  design::RoleText* name_;
  design::RoleText* detail_;
  QWidget* trailing_ = nullptr;
  std::optional<RowLook> look_;
  bool focusBack_ = false;
};

FirstRunBrowsersStep::FirstRunBrowsersStep(FirstRunModel& firstRun, QWidget* parent)
    : QWidget(parent), firstRun_(firstRun) {
  using namespace VOSSA_FILE;
  firstRun_.model().executor().assertMainThread();
  QVBoxLayout* stack = page(this, spacing, topPadding);
  stack->addWidget(new FirstRunHeader({qt(FirstRun::browsersTitle()), qt(FirstRun::browsersDetail())}));
  body_ = new QWidget;
  // Gives `body_` the layout into which `refresh` puts the card or the note and in which it later
  // swaps them.
  column(body_, 0);
  stack->addWidget(body_);
  stack->addStretch(1);

  appcore::AppModel& model = firstRun_.model();
  const auto again = [this](const auto&...) { refresh(); };
  connections_.push_back(firstRun_.askingChanged().connect(guarded(alive_, again)));
  connections_.push_back(model.health.changed().connect(guarded(alive_, again)));
  connections_.push_back(model.changed.connect(guarded(alive_, again)));
  // Fills the empty body, so it needs `body_` and its layout in place.
  refresh();
}

FirstRunBrowsersStep::~FirstRunBrowsersStep() = default;

void FirstRunBrowsersStep::refresh() {
  using namespace VOSSA_FILE;
  appcore::AppModel& model = firstRun_.model();
  model.executor().assertMainThread();
  std::vector<RowLook> rows = look(model.browsers(), firstRun_.asking());
  std::vector<std::string> keys;
  // The order counts too: the same browsers in another order give other keys and so a new card.
  for (const RowLook& row : rows) keys.push_back(row.browser.bundleID);
  // With no browsers at all, `keys` and `keys_` are both empty and thus equal. Without this test
  // the first pass would go on to the update branch and the note would not appear.
  const bool firstTime = !note_ && !card_;
  if (firstTime || keys != keys_) {
    // Another set of browsers: a new card (or the note), its rows made afresh.
    QWidget* old = note_ ? static_cast<QWidget*>(note_) : static_cast<QWidget*>(card_);
    note_ = nullptr;
    card_ = nullptr;
    // These pointers belong to the old card's rows, so they go before the new rows are entered.
    rows_.clear();
    QWidget* made;
    if (rows.empty()) {
      note_ = new FirstRunNote({qt(FirstRun::noBrowsers())});
      made = note_;
    } else {
      // Borrows this function's locals by reference, so the builder may run only while `refresh`
      // is still on the stack.
      card_ = new FirstRunCard([&] {
        std::vector<QWidget*> widgets;
        for (const RowLook& row : rows) {
          auto* widget = new BrowserRow(row, model.env().catalog, [this, key = row.browser.bundleID] {
            // The row is looked up by its ID at the time of the press. Rows are updated in place,
            // so a row captured when the widget was made could show an old state, such as Allow
            // after a denial.
            for (const RowLook& current : look_)
              if (current.browser.bundleID == key) press(current);
          });
          rows_[row.browser.bundleID] = widget;
          widgets.push_back(widget);
        }
        return widgets;
      });
      card_->setAccessibleLabel(qt(FirstRun::browsersLabel()));
      made = card_;
    }
    // On the first pass there is nothing to replace, so the widget is simply added.
    if (old) {
      replaceWidget(body_->layout(), old, made);
    } else {
      body_->layout()->addWidget(made);
    }
    keys_ = std::move(keys);
  } else {
    // The same browsers in the same order keep their widgets, and with them the keyboard focus.
    // `at` finds each ID, because `rows_` was filled when these keys were stored.
    for (const RowLook& row : rows) rows_.at(row.browser.bundleID)->set(row);
  }
  // Set at the end on both paths, so the press handlers look through the rows now shown.
  look_ = std::move(rows);
}

void FirstRunBrowsersStep::press(const RowLook& row) {
  firstRun_.model().executor().assertMainThread();
  if (row.control == Control::settingsButton) {
    firstRun_.openAutomationSettings();
    return;
  }
  // Only an enabled Allow goes further; chips and a button that waits on another request do
  // nothing.
  if (row.control != Control::allowButton || !row.isEnabled) return;
  // The request starts on a later turn of the main loop, so the click returns at once. The
  // question it may bring (the browser's extension to add) opens over this window.
  firstRun_.model().executor().post(alive_, [this, browser = row.browser] {
    // Asked again on the later turn, since a request may have begun in between. In that case
    // `allow` starts nothing, and the window already set for the running request is left alone.
    if (!firstRun_.asking()) ExtensionPrompt::setRequestingWindow(window());
    firstRun_.allow(browser);
  });
}

design::BorderedButton* FirstRunBrowsersStep::button(const std::string& bundleID) const {
  const auto found = rows_.find(bundleID);
  // Null both for an unknown ID and for a row that ends in a chip at the moment. The pointer is
  // good only until the row swaps its control or the card is made anew.
  return found == rows_.end() ? nullptr : found->second->button();
}

design::VossaChip* FirstRunBrowsersStep::chip(const std::string& bundleID) const {
  const auto found = rows_.find(bundleID);
  return found == rows_.end() ? nullptr : found->second->chip();
}

QWidget* FirstRunBrowsersStep::row(const std::string& bundleID) const {
  const auto found = rows_.find(bundleID);
  return found == rows_.end() ? nullptr : found->second;
}

// ---- Login, notifications

FirstRunLoginStep::FirstRunLoginStep(FirstRunModel& firstRun, QWidget* parent) : QWidget(parent) {
  using namespace VOSSA_FILE;
  firstRun.model().executor().assertMainThread();
  QVBoxLayout* stack = column(this, 0);
  // The clock text is worked out once, for nine o'clock, when the page is made; nothing on this
  // page follows later changes.
  stack->addWidget(new FirstRunTwoColumns(
      new LoginIllustration({qt(clockText(9, 0, firstRun.model()))}),
      textColumn({new FirstRunTitle({qt(FirstRun::loginTitle())}), bodyText(FirstRun::loginBody()),
                  new FirstRunNote({qt(FirstRun::loginNote())})})));
}

FirstRunNotifyStep::FirstRunNotifyStep(FirstRunModel& firstRun, QWidget* parent)
    : QWidget(parent), firstRun_(firstRun) {
  using namespace VOSSA_FILE;
  firstRun_.model().executor().assertMainThread();
  // Made empty, as `refresh` chooses both its words and its colour.
  last_ = text(MacTypeRole::callout, Palette::textSecondary, {});
  QVBoxLayout* stack = column(this, 0);
  stack->addWidget(new FirstRunTwoColumns(
      new NotifyIllustration,
      textColumn({new FirstRunTitle({qt(FirstRun::notifyTitle())}), bodyText(FirstRun::notifyBody()), last_})));
  permission_ = firstRun_.model().notificationPermission.changed().connect(
      guarded(alive_, [this](appcore::NotificationPermission) { refresh(); }));
  // The signal tells only of later changes, so the present permission has to be shown by hand.
  refresh();
}

FirstRunNotifyStep::~FirstRunNotifyStep() = default;

bool FirstRunNotifyStep::showsDenied() const { return firstRun_.notificationsDenied(); }

void FirstRunNotifyStep::refresh() {
  using namespace VOSSA_FILE;
  firstRun_.model().executor().assertMainThread();
  const bool denied = firstRun_.notificationsDenied();
  // Words and colour are both set on each pass, so a permission that is no longer denied gets the
  // plain note and the secondary colour back.
  last_->setText(qt(denied ? FirstRun::notifyDenied() : FirstRun::notifyNote()));
  last_->setColor(denied ? Palette::noticeText : Palette::textSecondary);
}

// ---- Done

FirstRunDoneStep::Look FirstRunDoneStep::look(const std::optional<blocking::HotKey>& breatheShortcut) {
  namespace FR = copy::Copy::FirstRun;
  // Keys and words come from the same optional, so the page cannot speak of a shortcut without
  // showing its keys, or the other way round.
  return Look{VOSSA_FILE::qt(breatheShortcut ? FR::doneBody() : FR::doneBodyNoShortcut()), breatheShortcut};
}

FirstRunDoneStep::FirstRunDoneStep(FirstRunModel& firstRun, QWidget* parent) : QWidget(parent), firstRun_(firstRun) {
  using namespace VOSSA_FILE;
  appcore::AppModel& model = firstRun_.model();
  model.executor().assertMainThread();
  look_ = look(model.settings->breatheShortcut);

  auto* title = new CentredText(MacTypeRole::veilTitle, Palette::textPrimary);
  title->setText(qt(FirstRun::doneTitle()));
  design::AccessibleElement heading;
  // Read from the title after its text is set; an earlier read would leave the heading without a
  // name.
  heading.label = title->text();
  heading.traits.isHeader = true;
  heading.traits.isStaticText = true;
  design::setAccessibleElement(title, heading);
  // The column has one spacing for all its parts, so the extra room above the title comes from a
  // holder with its own top margin.
  auto* titleHolder = new QWidget;
  QVBoxLayout* titleColumn = column(titleHolder, 0);
  titleColumn->setContentsMargins(0, points(titleTop), 0, 0);
  titleColumn->addWidget(title);

  auto* body = new CentredText(MacTypeRole::veilContext, Palette::textSecondary);
  body->setMaximumWidth(points(bodyWidth));
  body_ = body;

  QVBoxLayout* stack = column(this, spacing);
  // This stretch and the equal one at the end share the spare height, which keeps the content in
  // the middle.
  stack->addStretch(1);
  stack->addWidget(new MenuBarIllustration({qt(clockText(9, 2, model))}), 0, Qt::AlignHCenter);
  stack->addWidget(titleHolder);
  stack->addWidget(body_, 0, Qt::AlignHCenter);
  stack->addStretch(1);

  settings_ = model.settings.changed().connect(guarded(alive_, [this](const appcore::MacSettings&) { refresh(); }));
  // Sets the body text, which is still empty, and adds the keycaps if there is a shortcut.
  refresh();
}

FirstRunDoneStep::~FirstRunDoneStep() = default;

void FirstRunDoneStep::refresh() {
  firstRun_.model().executor().assertMainThread();
  // Three outcomes follow: no shortcut takes the keycaps away, a changed one updates those already
  // there, and a first one adds them.
  look_ = look(firstRun_.model().settings->breatheShortcut);
  body_->setText(look_.body);
  // The constructor installed a `QVBoxLayout` on this page, so the cast holds.
  auto* stack = static_cast<QVBoxLayout*>(layout());
  if (!look_.keys) {
    if (keycaps_) {
      stack->removeWidget(keycaps_);
      delete keycaps_;
      // Back to null, so that a shortcut set later makes new keycaps instead of using the deleted
      // ones.
      keycaps_ = nullptr;
    }
    return;
  }
  if (keycaps_) {
    keycaps_->set({*look_.keys, KeyText::Style::names});
    return;
  }
  keycaps_ = new ShortcutKeycaps({*look_.keys, KeyText::Style::names});
  // Under the body, before the closing stretch.
  stack->insertWidget(stack->count() - 1, keycaps_, 0, Qt::AlignHCenter);
}

}  // namespace vossa::features
