/*
 * Builds the cards of the Today page: what runs now, the day's blocks, the screen time and where
 * the time went. A card first turns content into plain values (nowCardFields or a look function)
 * and then writes those onto its widgets, so texts and choices are settled apart from the widgets.
 * The now card does this again on each change the model signals; the others do it when set is
 * called. A press on the now card goes through run, which acts on the model, the window's state or
 * the router. The two tables keep their row widgets and hide the surplus.
 */
#include <VossaFeatures/Today/TodayCards.h>

#include <VossaFeatures/AppIcons.h>

#include "../CardParts.h"

#include <VossaFeatures/EndingSheet.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/Phrasing.h>

#include <DomainModel/FocusSession.h>
#include <DomainModel/RawValue.h>
#include <Foundation/Calendar.h>
#include <Foundation/ListFormat.h>
#include <VossaAppCore/AppCatalog.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Popover.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace Today = copy::Copy::Today;
namespace Format = copy::Format;
namespace Palette = design::Palette;
using design::MacTypeRole;
using design::NowLead;
using design::RoleText;
using Effect = NowCardFields::Effect;
using Now = TodayContent::Now;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A length in whole points, rounded up so nothing is cut.
int points(double value) { return static_cast<int>(std::ceil(value)); }

// The strictness as the mode chip and the day table's tags show it.
const std::string& modeText(domain::Strictness strictness) {
  // There is no default, which lets the compiler warn when a strictness is added. A value outside
  // the three cases leaves the switch and reads as firm.
  switch (strictness) {
    case domain::Strictness::gentle:
      return Copy::Blocks::gentle();
    case domain::Strictness::firm:
      return Copy::Blocks::firm();
    case domain::Strictness::ultraHard:
      return Copy::Blocks::firmUltraHard();
  }
  return Copy::Blocks::firm();
}

// The share of a span still to come: 0 when the span has no length, else held to 0 ... 1.
double shareLeft(double left, double total) { return total > 0 ? design::ProgressLine::clampedFraction(left / total) : 0; }

// What one evaluation reads: the moment once, the texts' locale and the calendar's zone.
struct Reading {
  // The wall time is copied once, so the texts and shares computed from it agree with each other
  // even if the model's clock moves on in between.
  explicit Reading(const appcore::AppModel& model)
      : model(model), wall(model.now->wall), calendar(model.env().calendar()), locale(Phrasing(model).locale()) {}

  std::string time(Date date) const { return Format::time(date, locale, calendar.timeZone()); }

  // Held by reference: a Reading is meant to live within one evaluation and must not outlast the
  // model.
  const appcore::AppModel& model;
  const Date wall;
  const Calendar calendar;
  const Locale locale;
};

// The action for a running source by its strictness; none on Ultra Hard without an exit left.
std::optional<NowCardFields::Action> endingAction(const Reading& r, domain::Strictness strictness,
                                                  std::optional<UUID> block, std::optional<UUID> focus) {
  // The block and focus identifiers travel with the action so that run knows what to end.
  // focusFields passes no block, which is what sends a gentle session to endFocus rather than
  // turnOff.
  switch (strictness) {
    case domain::Strictness::gentle:
      if (block) return NowCardFields::Action{Today::turnOff(), Effect::turnOff, block, std::nullopt};
      return NowCardFields::Action{Today::endFocus(), Effect::endFocus, std::nullopt, focus};
    case domain::Strictness::firm:
      return NowCardFields::Action{Today::endEarly(), Effect::endEarly, block, focus};
    case domain::Strictness::ultraHard:
      // With no exit left the card gets no action at all; ultraHardNote then names the day the
      // exits refill.
      if (r.model.emergencyExitsLeft() <= 0) return std::nullopt;
      return NowCardFields::Action{Today::emergency(), Effect::emergencyExit, block, focus};
  }
  return std::nullopt;
}

// The Ultra Hard note, continued by the day the exits refill when none is left.
std::optional<std::string> ultraHardNote(const Reading& r, domain::Strictness strictness, Date end) {
  // The other strictnesses have no note, so callers can assign the result without testing the
  // strictness themselves.
  if (strictness != domain::Strictness::ultraHard) return std::nullopt;
  const std::string note = Today::ultraHardNote(r.time(end));
  if (r.model.emergencyExitsLeft() != 0) return note;
  return Copy::sentences(note, Today::noExitsLeft(emergencyExitsResetDay(r.model)));
}

// Fills the card for running blocks. Several blocks share one card: their names are joined into
// the title, while the end, strictness and look are single values already chosen in the content.
NowCardFields blocksFields(const Reading& r, const Now::Blocks& blocks) {
  NowCardFields f;
  f.lead = NowLead::block(std::string(domain::rawValue(blocks.look.symbol)), design::tone(blocks.look.color));
  f.title = joinedList(blocks.names, r.locale);
  f.detail = Today::until(r.time(blocks.until), Format::remaining(blocks.until - r.wall));
  f.mode = modeText(blocks.strictness);
  f.action = endingAction(r, blocks.strictness, blocks.blockID, std::nullopt);
  // The share still to come, not the share done. For blocks running from 9:00 to 11:00, at 10:30
  // there are 30 of 120 minutes left, which gives 0.25.
  f.progress = shareLeft(blocks.until - r.wall, blocks.until - blocks.start);
  if (blocks.unlock) {
    // The unlock line reads the moment again for itself; a past end counts down from zero.
    const Date end = blocks.unlock->end();
    const double left = end - r.model.now->wall;
    f.unlock = NowCardFields::Unlock{Today::unlockOpen(r.model.name(blocks.unlock->target), r.time(end)),
                                     Today::unlockLeft(Format::countdown(left))};
  }
  f.note = ultraHardNote(r, blocks.strictness, blocks.until);
  f.isActive = true;
  return f;
}

// Fills the card for a focus session. The end, the remaining time and the share in the lead come
// from the session and the one wall time in the Reading.
NowCardFields focusFields(const Reading& r, const Now::Focus& focus) {
  const domain::FocusSession& session = focus.session;
  const Date end = session.end();
  // Held at zero, because the card may be evaluated just after the session's end and the remaining
  // time must not turn negative.
  const double left = std::max(end - r.wall, 0.0);
  std::optional<std::string> lists;
  if (!focus.lists.empty()) {
    // The names are strung together with the plain list separator, not with joinedList as block
    // names are. Without lists the optional stays empty, and the detail below is worded without
    // them.
    lists = focus.lists.front();
    for (std::size_t i = 1; i < focus.lists.size(); ++i) *lists += Copy::listSeparator() + focus.lists[i];
  }
  const domain::Strictness strictness = session.strictness();
  NowCardFields f;
  // A session shows its share in the lead and leaves progress unset, unlike blocks. A 25 minute
  // session with 10 minutes left gives 0.4.
  f.lead = NowLead::focus(shareLeft(left, domain::interval(session.duration)));
  f.title = Today::focus();
  f.detail = lists ? Today::focusUntil(r.time(end), Format::remaining(left), *lists)
                   : Today::focusUntil(r.time(end), Format::remaining(left), std::nullopt);
  f.mode = modeText(strictness);
  f.action = endingAction(r, strictness, std::nullopt, session.id);
  f.note = ultraHardNote(r, strictness, end);
  f.isActive = true;
  return f;
}

// The widget painting a day row's tone dot: a circle of 8 pt in the tone's colour.
class ToneDot final : public QWidget {
 public:
  // Hidden from accessibility because the row that holds the dot speaks one sentence for the whole
  // line.
  explicit ToneDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(points(DayTable::dotSide), points(DayTable::dotSide));
    design::setAccessibilityHidden(this);
  }
  // Asks for a repaint; the colour itself is looked up in paintEvent, so nothing but the tone has
  // to be kept.
  void setTone(design::IdentityTone tone) {
    tone_ = tone;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(design::IdentityTones::color(tone_).resolve(this));
    painter.drawEllipse(QRectF(0, 0, DayTable::dotSide, DayTable::dotSide));
  }

 private:
  design::IdentityTone tone_ = design::IdentityTone::lavender;
};

// Passing the owner to the layout's constructor installs it there, so the owner must not have a
// layout yet and takes care of deleting this one. Margins are cleared because Qt would otherwise
// add the style's own.
QHBoxLayout* row(QWidget* owner, double spacing) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(points(spacing));
  return layout;
}

RoleText* headline(const std::string& title, QWidget* parent) {
  auto* label = new RoleText(MacTypeRole::headline, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, parent);
  // The text has to be set before the heading is described, since its accessible label is read
  // back from the label widget.
  label->setText(qt(title));
  design::AccessibleElement heading;
  heading.label = label->text();
  heading.traits.isHeader = true;
  design::setAccessibleElement(label, heading);
  return label;
}

// A text held to the trailing edge of a box at least `width` wide.
QWidget* trailingBox(RoleText* text, double width, QWidget* parent) {
  // The width is a minimum, so short texts line up in a column across rows while a longer one can
  // still widen its box. The stretch takes the spare room on the leading side.
  auto* box = new QWidget(parent);
  box->setMinimumWidth(points(width));
  QHBoxLayout* layout = row(box, 0);
  layout->addStretch(1);
  // The text changes parent here, so callers may create it without one; from this point the box
  // owns it.
  text->setParent(box);
  layout->addWidget(text, 0, Qt::AlignVCenter);
  return box;
}

using cards::shown;

}  // namespace VOSSA_FILE
}  // namespace

// ---- The now card

NowCardFields nowCardFields(const TodayContent::Now& now, const appcore::AppModel& model) {
  using namespace VOSSA_FILE;
  // One Reading serves whichever case is held. It lives on this stack frame, and the visitor's
  // reference to it ends with the call.
  const Reading r(model);
  // The cases have different members, so the branches must be chosen at compile time; an ordinary
  // if would not compile for them. The explicit return type lets the branches that delegate and
  // those that fill f agree.
  return std::visit(
      [&](const auto& c) -> NowCardFields {
        using Case = std::decay_t<decltype(c)>;
        // What a branch does not set keeps its default. The focus filter, for instance, sets no
        // action, so it offers nothing to press here.
        NowCardFields f;
        if constexpr (std::is_same_v<Case, Now::Blocks>) {
          return blocksFields(r, c);
        } else if constexpr (std::is_same_v<Case, Now::Focus>) {
          return focusFields(r, c);
        } else if constexpr (std::is_same_v<Case, Now::FocusFilterCase>) {
          f.lead = NowLead::quiet("moon");
          f.title = c.name;
          f.detail = Copy::FocusFilter::nowDetail(joinedList(c.lists, r.locale));
          f.mode = modeText(c.strictness);
          f.isActive = true;
        } else if constexpr (std::is_same_v<Case, Now::Next>) {
          f.lead = NowLead::quiet(std::string(domain::rawValue(c.look.symbol)));
          f.title = Today::nothingRunning();
          // The start is worded relative to the model's time, and the card is not marked active
          // since nothing runs yet.
          f.detail = Today::next(c.name, model.relativePhrase(c.startsAt));
        } else if constexpr (std::is_same_v<Case, Now::NoBlocks>) {
          f.lead = NowLead::quiet("shield");
          f.title = Today::noBlocksYet();
          f.detail = Today::noBlocksYetDetail();
          f.action = NowCardFields::Action{Today::newBlock(), Effect::newBlock, std::nullopt, std::nullopt};
        } else {
          // Whatever case remains lands here. As this branch reads nothing from c, a case added to
          // Now would compile and show these texts, so give it a branch of its own.
          f.lead = NowLead::quiet("moon");
          f.title = Today::noBlocksThisWeek();
          f.detail = Today::noBlocksThisWeekDetail();
          f.action = NowCardFields::Action{Today::focusNow(), Effect::focusNow, std::nullopt, std::nullopt};
        }
        return f;
      },
      now.value());
}

// The model and the router are kept by reference and must outlive the card. Construction has to
// happen on the main thread, which is asserted first.
TodayNowCard::TodayNowCard(appcore::AppModel& model, appcore::Router& router, TodayContent::Now now, QWidget* parent)
    : QWidget(parent), model_(model), router_(router), now_(std::move(now)) {
  model_.executor().assertMainThread();
  setObjectName(QStringLiteral("today.now"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // A neutral placeholder: the card needs a value to be built, and apply at the end of the
  // constructor replaces it.
  card_ = new design::NowCard(design::NowCard::Value{.lead = design::NowLead::quiet("shield"),
                                                     .title = {},
                                                     .detail = {},
                                                     .mode = std::nullopt,
                                                     .action = std::nullopt,
                                                     .progress = std::nullopt,
                                                     .unlock = std::nullopt,
                                                     .note = std::nullopt,
                                                     .isActive = false},
                              this);
  column->addWidget(card_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The button is found by its type once, and named so that apply can find it again by that name.
  if (auto* button = card_->findChild<design::LinkButton*>()) button->setObjectName(QStringLiteral("today.now.action"));
  // The closure holds this, so the connection must not outlast the card; it is kept in a member
  // for that reason.
  modelChanged_ = model_.changed.connect([this] { apply(); });
  apply();
}

TodayNowCard::~TodayNowCard() = default;

void TodayNowCard::set(TodayContent::Now now) {
  now_ = std::move(now);
  apply();
}

// Derives the fields afresh from the stored content and the current model, then replaces the
// card's whole value. It runs on construction, on set and on model changes, so it must stay
// repeatable.
void TodayNowCard::apply() {
  using VOSSA_FILE::qt;
  fields_ = nowCardFields(now_, model_);
  const NowCardFields& f = fields_;
  design::NowCard::Value value{.lead = f.lead,
                               .title = qt(f.title),
                               .detail = qt(f.detail),
                               .mode = f.mode ? std::optional<QString>(qt(*f.mode)) : std::nullopt,
                               .action = std::nullopt,
                               .progress = f.progress,
                               .unlock = std::nullopt,
                               .note = f.note ? std::optional<QString>(qt(*f.note)) : std::nullopt,
                               .isActive = f.isActive};
  if (f.action) {
    // Copied into the closure because fields_ is overwritten by the next apply, while the closure
    // keeps the identifiers and effect it was made with.
    const NowCardFields::Action action = *f.action;
    value.action = design::NowAction{qt(action.label), [this, action] { run(action); }};
  }
  if (f.unlock) value.unlock = design::UnlockLine::Value{qt(f.unlock->text), qt(f.unlock->timeLeft)};
  card_->set(std::move(value));
  if (auto* button = findChild<design::LinkButton*>(QStringLiteral("today.now.action"))) {
    if (f.action) button->setAccessibleName(qt(f.action->label));
  }
}

// Carries out a press. Ending a gentle focus acts on the model at once; the other effects set
// state or open a sheet, where the matter continues.
void TodayNowCard::run(const NowCardFields::Action& action) {
  using Sheet = appcore::Router::Sheet;
  using Effect = NowCardFields::Effect;
  switch (action.effect) {
    case Effect::turnOff:
      // Turning off is handed to the main window's state by naming the block there. Where the
      // environment offers no such state, the press does nothing.
      if (MainWindowState* state = design::environmentEntry(this, mainWindowState)) state->turningOff.set(action.block);
      return;
    case Effect::endFocus:
      model_.stopGentleFocus();
      return;
    case Effect::endEarly:
      router_.sheet.set(Sheet::endEarly(action.block, action.focus));
      return;
    case Effect::emergencyExit:
      router_.sheet.set(Sheet::emergencyExit(action.block, action.focus));
      return;
    case Effect::newBlock:
      // A new block belongs to another section, so this moves there and opens the sheet in one
      // call; the other sheets open over the current section.
      router_.show(appcore::Router::Section::blocks, Sheet::newBlock());
      return;
    case Effect::focusNow:
      router_.sheet.set(Sheet::focus());
      return;
  }
}

// ---- The shared surface

TodayCard::TodayCard(double spacing, double top, double bottom, QWidget* parent) : QWidget(parent) {
  using VOSSA_FILE::points;
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The texts in the cards wrap, so the height needed depends on the width given. Without this
  // flag, layouts would not ask for it.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(points(sideInset), points(top), points(sideInset), points(bottom));
  column_->setSpacing(points(spacing));
  design::vossaCard(this, design::Palette::surface1, radius, design::LitEdge::resting);
}

// ---- Today's Blocks

struct DayTable::RowParts {
  // These are plain pointers to widgets owned by their Qt parents. Dropping a RowParts frees the
  // struct and leaves the widgets in place.
  QWidget* row;
  QWidget* dot;  // a ToneDot
  design::RoleText* name;
  design::RoleText* span;
  design::RoleText* tag;
};

// Turns the content's rows into what the table shows, without touching widgets.
DayTable::Look DayTable::look(const std::vector<TodayContent::DayRow>& rows) {
  namespace Today = VOSSA_FILE::Today;
  // Lines lie between rows: three rows need two, one row needs none, and the empty table is tested
  // separately so the count does not become -1.
  Look look{.title = Today::todaysBlocks(), .rows = {}, .hairlines = rows.empty() ? 0 : static_cast<int>(rows.size()) - 1};
  for (const TodayContent::DayRow& day : rows) {
    using Tag = TodayContent::DayRow::Tag;
    std::string tag;
    // The tag is one of four cases. The last else stands for a block ended early, so a further
    // case would read that way until it gets its own test.
    if (const Tag::ModeCase* mode = day.tag.as<Tag::ModeCase>())
      tag = VOSSA_FILE::modeText(mode->strictness);
    else if (day.tag.as<Tag::NowCase>())
      tag = Today::now();
    else if (day.tag.as<Tag::Done>())
      tag = Today::done();
    else
      tag = Today::endedEarly();
    const bool now = day.tag.as<Tag::NowCase>() != nullptr;
    // The colour is passed on by name, accent for the row running now and secondary for the rest;
    // apply turns the name back into a colour. The same tag text goes into the spoken sentence, so
    // both agree.
    look.rows.push_back(Row{.tone = day.tone,
                            .name = day.name,
                            .span = day.span,
                            .tag = tag,
                            .tagColor = std::string(now ? design::Palette::accentText.name()
                                                        : design::Palette::textSecondary.name()),
                            .sentence = VOSSA_FILE::Copy::Blocks::daySentence(day.name, day.spoken, tag)});
  }
  return look;
}

DayTable::DayTable(std::vector<TodayContent::DayRow> rows, QWidget* parent)
    : TodayCard(0, 14, 8, parent), rows_(std::move(rows)) {
  using namespace VOSSA_FILE;
  setObjectName(QStringLiteral("today.day"));
  // The title is written here once; set and apply touch the rows below it and leave it alone. The
  // column has no spacing of its own, so the gap of 4 under the title is added by hand.
  RoleText* title = headline(Today::todaysBlocks(), this);
  column()->addWidget(title);
  column()->addSpacing(4);
  design::setAccessibleElement(this, design::AccessibleElement::container(qt(Today::todaysBlocks())));
  apply();
}

// Defined here, where RowParts is complete: destroying the owned rows needs its full type, which
// the header merely declares.
DayTable::~DayTable() = default;

void DayTable::set(std::vector<TodayContent::DayRow> rows) {
  rows_ = std::move(rows);
  apply();
}

std::vector<QWidget*> DayTable::rows() const {
  return VOSSA_FILE::shown(parts_, [](const auto& parts) { return parts->row; });
}

std::vector<QWidget*> DayTable::hairlines() const {
  return VOSSA_FILE::shown(hairlines_, [](QWidget* line) { return line; });
}

// Brings the widgets in line with rows_. After three rows, a set with one hides rows 1 and 2 with
// hairlines 0 and 1; a later set with three shows them again without creating anything.
void DayTable::apply() {
  using namespace VOSSA_FILE;
  const Look l = look(rows_);
  // Rows (and the hairline before each but the first) are made as they are first needed and
  // hidden when there are fewer.
  while (parts_.size() < l.rows.size()) {
    // The hairline goes into the column ahead of its row, which puts it between that row and the
    // one before. This keeps one hairline fewer than rows, with hairline i - 1 belonging to row i.
    if (!parts_.empty()) {
      hairlines_.push_back(new design::Hairline(this));
      column()->addWidget(hairlines_.back());
    }
    auto parts = std::make_unique<RowParts>();
    parts->row = new QWidget(this);
    parts->row->setMinimumHeight(points(rowHeight));
    QHBoxLayout* layout = row(parts->row, rowSpacing);
    parts->dot = new ToneDot(parts->row);
    parts->name = new RoleText(MacTypeRole::body, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, parts->row);
    parts->span = new RoleText(MacTypeRole::body, std::nullopt, Palette::textSecondary, RoleText::Wrap::single, parts->row);
    // Created without a parent since trailingBox adopts it a few steps on.
    parts->tag = new RoleText(MacTypeRole::subheadline, design::FontWeight::semibold, Palette::textSecondary,
                              RoleText::Wrap::single, nullptr);
    layout->addWidget(parts->dot, 0, Qt::AlignVCenter);
    layout->addWidget(parts->name, 1, Qt::AlignVCenter);
    layout->addWidget(parts->span, 0, Qt::AlignVCenter);
    layout->addWidget(trailingBox(parts->tag, tagWidth, parts->row), 0, Qt::AlignVCenter);
    column()->addWidget(parts->row);
    parts_.push_back(std::move(parts));
  }
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    RowParts& parts = *parts_[i];
    const bool visible = i < l.rows.size();
    parts.row->setVisible(visible);
    if (i > 0) hairlines_[i - 1]->setVisible(visible);
    // A hidden row keeps its old texts; they are overwritten before it is seen again, because this
    // loop fills a row in the same pass that shows it.
    if (!visible) continue;
    const Row& r = l.rows[i];
    // The cast holds because the loop above creates dot as a ToneDot and nothing else assigns it.
    static_cast<ToneDot*>(parts.dot)->setTone(r.tone);
    parts.name->setText(qt(r.name));
    parts.span->setText(qt(r.span));
    parts.tag->setText(qt(r.tag));
    parts.tag->setColor(r.tagColor == Palette::accentText.name() ? Palette::accentText : Palette::textSecondary);
    // The row is read out as one sentence in place of its separate name, span and tag.
    design::setAccessibleElement(parts.row, design::AccessibleElement::ignoringChildren(qt(r.sentence)));
  }
  // Tells the surrounding layout that the size hint may have changed along with the rows and
  // texts.
  updateGeometry();
}

// ---- Screen time today

ScreenTimeCard::Look ScreenTimeCard::look(const TodayContent& content) {
  namespace Today = VOSSA_FILE::Today;
  return Look{.title = Today::screenTimeToday(),
              .value = VOSSA_FILE::Format::screenTime(content.screenTime),
              .line = content.screenTimeLine,
              .measured = Today::measured(),
              .learnMore = Today::learnMore()};
}

std::optional<std::string> ScreenTimeCard::webPage(const std::string& address) {
  // The site's address can fail to form ("file:///" stands in then); a file browser opened at the
  // root would help no one, so only a web page is opened.
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  const QString scheme = url.scheme();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return std::nullopt;
  return address;
}

std::string ScreenTimeCard::helpPage() { return copy::Copy::website("mac#mac-faq"); }

// Builds the widgets with empty texts and ends with set, which fills them, so the first display
// and later updates take the same path.
ScreenTimeCard::ScreenTimeCard(appcore::AppModel& model, const TodayContent& content, QWidget* parent)
    : TodayCard(4, 14, 14, parent), model_(model) {
  using namespace VOSSA_FILE;
  setObjectName(QStringLiteral("today.screenTime"));
  auto* figures = new QWidget(this);
  auto* stack = new QVBoxLayout(figures);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(points(4));
  title_ = new RoleText(MacTypeRole::headline, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, figures);
  value_ = new RoleText(MacTypeRole::numeral, std::nullopt, Palette::textPrimary, RoleText::Wrap::single, figures);
  line_ = new RoleText(MacTypeRole::body, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, figures);
  stack->addWidget(title_);
  stack->addWidget(value_);
  stack->addWidget(line_);
  // The title, figure and line are combined into one element for assistive technology. The link
  // sits outside this widget and so stays an element of its own.
  design::setAccessibleElement(figures, design::AccessibleElement::combining());
  column()->addWidget(figures);
  column()->addSpacing(points(6) - points(4));

  auto* help = new QWidget(this);
  QHBoxLayout* helpRow = row(help, 4);
  measured_ = new RoleText(MacTypeRole::callout, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, help);
  learnMore_ = new design::LinkButton(QString(), design::ButtonStyle::vossaLink(MacTypeRole::callout), help);
  learnMore_->setObjectName(QStringLiteral("today.learnMore"));
  helpRow->addWidget(measured_, 0, Qt::AlignBaseline);
  helpRow->addWidget(learnMore_, 0, Qt::AlignBaseline);
  helpRow->addStretch(1);
  column()->addWidget(help);
  // The address is formed and checked at the time of the press. If it is not a web page, the press
  // does nothing.
  connect(learnMore_, &QAbstractButton::clicked, this, [this] {
    if (const std::optional<std::string> address = webPage(helpPage())) model_.openLink(*address);
  });
  design::setAccessibleElement(this, design::AccessibleElement::container(qt(Today::screenTimeToday())));
  set(content);
}

// The content is read and not kept, and the card does not listen to the model, so new figures
// appear when the owner calls set again.
void ScreenTimeCard::set(const TodayContent& content) {
  using VOSSA_FILE::qt;
  const Look l = look(content);
  title_->setText(qt(l.title));
  value_->setText(qt(l.value));
  line_->setText(qt(l.line));
  measured_->setText(qt(l.measured));
  learnMore_->setLabel(qt(l.learnMore));
  learnMore_->setAccessibleName(qt(l.learnMore));
}

// ---- Where the time went

struct TimeWentCard::RowParts {
  QWidget* row;
  AppIconImage* icon;
  design::RoleText* name;
  cards::ShareBar* bar;
  design::RoleText* time;
};

// Builds the rows in the order given, without sorting or limiting them. The environment's catalog
// is dereferenced for the icons, so it must be present.
TimeWentCard::Look TimeWentCard::look(const appcore::AppModel& model, const std::vector<TodayContent::AppRow>& rows) {
  Look look{.title = VOSSA_FILE::Today::whereTimeWent(), .rows = {}};
  appcore::AppCatalog& catalog = *model.env().catalog;
  for (const TodayContent::AppRow& app : rows) {
    // The share passes through heldShare before it reaches the bar, and the seconds become text
    // here, leaving apply nothing to compute.
    look.rows.push_back(Row{appIcon(app.id, catalog), app.name, cards::heldShare(app.share), VOSSA_FILE::Format::screenTime(app.seconds)});
  }
  return look;
}

// The model is kept by reference because apply needs its catalog on later updates too; it must
// outlive the card.
TimeWentCard::TimeWentCard(const appcore::AppModel& model, std::vector<TodayContent::AppRow> rows, QWidget* parent)
    : TodayCard(8, 14, 12, parent), model_(model), rows_(std::move(rows)) {
  using namespace VOSSA_FILE;
  setObjectName(QStringLiteral("today.timeWent"));
  column()->addWidget(headline(Today::whereTimeWent(), this));
  apply();
}

TimeWentCard::~TimeWentCard() = default;

void TimeWentCard::set(std::vector<TodayContent::AppRow> rows) {
  rows_ = std::move(rows);
  apply();
}

std::vector<QWidget*> TimeWentCard::rows() const {
  return VOSSA_FILE::shown(parts_, [](const auto& parts) { return parts->row; });
}

// Works as the day table's apply does: rows are added when there are too few and hidden when there
// are too many. There are no hairlines; the column's spacing of 8 separates the rows.
void TimeWentCard::apply() {
  using namespace VOSSA_FILE;
  const Look l = look(model_, rows_);
  while (parts_.size() < l.rows.size()) {
    auto parts = std::make_unique<RowParts>();
    parts->row = new QWidget(this);
    design::setAccessibleElement(parts->row, design::AccessibleElement::combining());
    QHBoxLayout* layout = row(parts->row, rowSpacing);
    // The icon for an app that is not installed is a placeholder, replaced below in the same call.
    parts->icon = new AppIconImage(design::AppIcon::notInstalled(), iconSide, parts->row);
    parts->name = new RoleText(MacTypeRole::body, std::nullopt, Palette::textPrimary, RoleText::Wrap::single, parts->row);
    // The fixed width makes the bars start at the same place in all rows, whatever the length of
    // the name; the bar takes the stretch that is left.
    parts->name->setFixedWidth(points(nameWidth));
    parts->bar = new cards::ShareBar(barHeight, Palette::textSecondary, parts->row);
    parts->time = new RoleText(MacTypeRole::body, std::nullopt, Palette::textSecondary, RoleText::Wrap::single, nullptr);
    layout->addWidget(parts->icon, 0, Qt::AlignVCenter);
    layout->addWidget(parts->name, 0, Qt::AlignVCenter);
    layout->addWidget(parts->bar, 1, Qt::AlignVCenter);
    layout->addWidget(trailingBox(parts->time, timeWidth, parts->row), 0, Qt::AlignVCenter);
    column()->addWidget(parts->row);
    parts_.push_back(std::move(parts));
  }
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    RowParts& parts = *parts_[i];
    const bool visible = i < l.rows.size();
    parts.row->setVisible(visible);
    if (!visible) continue;
    const Row& r = l.rows[i];
    // The icon is set again on each pass because a reused row may now stand for a different app.
    parts.icon->set({r.icon, iconSide});
    parts.name->setText(qt(r.name));
    parts.bar->setShare(r.share);
    parts.time->setText(qt(r.time));
  }
  updateGeometry();
}

}  // namespace vossa::features
