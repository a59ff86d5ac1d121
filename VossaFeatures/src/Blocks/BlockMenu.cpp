/*
 * Works out which actions a Block offers right now and puts them into a QMenu. items() reads the
 * model and returns plain entries with title, enabled flag and an optional second line; build()
 * makes one action of each entry, and run() carries out the chosen kind through the model, the
 * router or the window state. A triggered action makes a fresh BlockMenu from a copied Block and
 * three pointers, so the model, router and state must outlive the menu, while the BlockMenu that
 * built it need not. Entries are decided when the menu is built and are not checked again on a
 * click.
 */
#include <VossaFeatures/Blocks/BlockMenu.h>

#include <VossaFeatures/Blocks/BlockDetailView.h>

#include <DomainModel/BlockPlan.h>
#include <DomainModel/Strictness.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/PlainText.h>

#include <QAction>
#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Blocks = copy::Copy::Blocks;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A menu item of two lines, a title over a smaller note, as the menu's own items are drawn: the
// menu's highlight under the pointer, both lines in the disabled colour while the item is. A click
// chooses the item and closes the menu.
class TwoLineItem : public QWidget {
 public:
  TwoLineItem(QWidgetAction& action, const QString& title, const QString& note, QWidget* parent)
      : QWidget(parent), action_(action) {
    setMouseTracking(true);
    // WA_Hover makes Qt send the HoverEnter and HoverLeave events that event() uses to repaint and
    // recolour.
    setAttribute(Qt::WA_Hover, true);
    auto* column = new QVBoxLayout(this);
    const int indent = style()->pixelMetric(QStyle::PM_MenuHMargin) + 20;
    column->setContentsMargins(indent, 3, 16, 3);
    column->setSpacing(1);
    title_ = new QLabel(this);
    note_ = new QLabel(this);
    design::PlainText::setLabel(title_, title);
    design::PlainText::setLabel(note_, note);
    QFont small = note_->font();
    // QFontInfo gives a pixel size even where the font was set in points, for which QFont itself
    // answers -1. A 13 px font gives 13 * 0.85 = 11.05, so 11; the floor of 1 is there because Qt
    // refuses sizes of zero or less.
    small.setPixelSize(std::max(1, qRound(QFontInfo(small).pixelSize() * 0.85)));
    note_->setFont(small);
    column->addWidget(title_);
    column->addWidget(note_);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!isEnabled() || !underMouse()) return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
  }
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::HoverEnter:
      case QEvent::HoverLeave:
        recolour();
        update();
        break;
      case QEvent::EnabledChange:
        recolour();
        break;
      default:
        break;
    }
    return QWidget::event(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // A release outside the item, after the pointer was dragged off it, chooses nothing.
    if (e->button() != Qt::LeftButton || !isEnabled() || !rect().contains(e->position().toPoint())) return;
    // The item is made without a parent and gets the menu as its parent when the action is added
    // there. Under another kind of parent the action still runs and nothing is closed.
    QMenu* menu = qobject_cast<QMenu*>(parentWidget());
    action_.activate(QAction::Trigger);
    if (menu != nullptr) menu->close();
  }

 private:
  void recolour() {
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QPalette::ColorRole role = isEnabled() && underMouse() ? QPalette::HighlightedText : QPalette::WindowText;
    for (QLabel* label : {title_, note_}) {
      QPalette p = label->palette();
      // setColor without a group writes the colour for all groups, so the disabled colour has to
      // be picked by hand above.
      p.setColor(QPalette::WindowText, palette().color(group, role));
      label->setPalette(p);
    }
  }

  QWidgetAction& action_;
  QLabel* title_;
  QLabel* note_;
};

}  // namespace VOSSA_FILE
}  // namespace

BlockMenu::BlockMenu(appcore::AppModel& model, appcore::Router& router, MainWindowState& state, domain::Block block)
    : model_(model), router_(router), state_(state), block_(std::move(block)) {}

std::vector<BlockMenu::Item> BlockMenu::items() const {
  using namespace VOSSA_FILE;
  using Kind = Item::Kind;
  const domain::Strictness strictness = block_.strictness(*model_.now);
  const std::optional<domain::ActiveSource> source = BlockActions::source(model_, block_.id);
  const bool guarded = model_.isGuarded(block_);

  std::vector<Item> items;
  items.push_back({Kind::startAsFocus, Blocks::menuStartAsFocus(), true, std::nullopt});
  items.push_back({Kind::edit, Blocks::menuEdit(), true, std::nullopt});
  items.push_back({Kind::duplicate, Blocks::menuDuplicate(), BlockActions::canDuplicate(model_), std::nullopt});
  // One slot holds the way to switch the Block off or on. While it is active, a firm Block offers
  // an early end and an ultra-hard one the emergency exit, greyed once none are left. Otherwise
  // isEnabled decides: a firm Block that is not running simply offers turning off.
  if (source && strictness == domain::Strictness::firm)
    items.push_back({Kind::endEarly, Blocks::menuEndEarly(), true, std::nullopt});
  else if (source && strictness == domain::Strictness::ultraHard)
    items.push_back({Kind::emergencyExit, Blocks::menuEmergency(), model_.emergencyExitsLeft() > 0, std::nullopt});
  else if (block_.isEnabled)
    items.push_back({Kind::turnOff, Blocks::menuTurnOff(), true, std::nullopt});
  else
    items.push_back({Kind::turnOn, Blocks::menuTurnOn(), true, std::nullopt});
  std::optional<std::string> why;
  // The reason needs an end time, so a guarded Block without an active source gets a disabled
  // delete entry with no second line. A second line is also what makes build() choose the two-line
  // widget.
  if (guarded && source)
    why = Blocks::deleteUnavailable(block_.name, BlockActions::time(model_, source->interval.end()));
  items.push_back({Kind::delete_, Blocks::menuDelete(), !guarded, std::move(why)});
  return items;
}

void BlockMenu::run(Item::Kind kind) const {
  using Kind = Item::Kind;
  using Sheet = appcore::Router::Sheet;
  switch (kind) {
    case Kind::startAsFocus:
      BlockActions::startAsFocus(model_, router_, state_, block_);
      return;
    case Kind::edit:
      router_.sheet.set(Sheet::editBlock(block_.id));
      return;
    case Kind::duplicate:
      BlockActions::duplicate(model_, router_, block_.id);
      return;
    case Kind::endEarly:
      router_.sheet.set(Sheet::endEarly(block_.id, std::nullopt));
      return;
    case Kind::emergencyExit:
      router_.sheet.set(Sheet::emergencyExit(block_.id, std::nullopt));
      return;
    case Kind::turnOff:
    case Kind::turnOn:
      // The model's copy now, with the opposite of the value the menu was built with.
      if (auto current = model_.block(block_.id)) {
        // Not a toggle of the current value: if the menu was built while the Block was on and it
        // has since been turned off elsewhere, choosing "turn off" writes false again and does not
        // turn it back on. A Block that is gone is left alone.
        current->isEnabled = !block_.isEnabled;
        model_.save(*current);
      }
      return;
    case Kind::delete_:
      // Only records the wish. BlocksView hears the change and asks, and BlocksModel::answerDelete
      // does the deleting.
      state_.deletingBlock.set(block_.id);
      return;
  }
}

void BlockMenu::build(QMenu& menu) const {
  using namespace VOSSA_FILE;
  menu.clear();
  // The actions copy the menu's fields: the menu may outlive this value.
  const auto runner = [model = &model_, router = &router_, state = &state_, block = block_](Item::Kind kind) {
    BlockMenu(*model, *router, *state, block).run(kind);
  };
  for (const Item& item : items()) {
    if (item.kind == Item::Kind::delete_) menu.addSeparator();
    QAction* action = nullptr;
    if (item.secondLine) {
      auto* twoLines = new QWidgetAction(&menu);
      auto* widget = new TwoLineItem(*twoLines, qs(item.title), qs(*item.secondLine), nullptr);
      // The action takes ownership of the widget here, which is why it could be made with a null
      // parent.
      twoLines->setDefaultWidget(widget);
      widget->setEnabled(item.enabled);
      action = twoLines;
      design::PlainText::setActionText(action, qs(item.title));
    } else {
      action = new QAction(&menu);
      design::PlainText::setActionText(action, qs(item.title));
    }
    action->setEnabled(item.enabled);
    // With the menu as context, the connection ends when the menu is destroyed.
    QObject::connect(action, &QAction::triggered, &menu, [runner, kind = item.kind] { runner(kind); });
    menu.addAction(action);
  }
}

}  // namespace vossa::features
