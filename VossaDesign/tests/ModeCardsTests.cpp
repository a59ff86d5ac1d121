#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/ModeCards.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Switch.h>

#include <VossaDesign/RoleText.h>
#include "ComponentTesting.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QRectF>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace vossa::design;
using namespace vossa::design::mode_cards_detail;
using namespace vossa::design::testing_support;

namespace {
namespace VOSSA_FILE {

// A card that wants a fixed height at any width, and `idealWidth` when no width is offered.
SideBySide::Measure fixedCard(double height, double idealWidth = 100) {
  return [=](std::optional<double> width) { return QSizeF(width.value_or(idealWidth), height); };
}

TEST(SideBySide, ColumnsOnlyWhenEachGetsTheMinimumAtTheActualTextSize) {
  struct Case {
    const char* name;
    std::optional<double> width;
    bool allowsColumns;
    std::vector<double> heights;
    QSizeF wants;
    std::vector<QRectF> places;  // in a frame at (0, 0) of the width
  };
  const Case cases[] = {
      {"489 stacks", 489, true, {100, 140}, {489, 250}, {{0, 0, 489, 100}, {0, 110, 489, 140}}},
      {"490 stands side by side", 490, true, {100, 140}, {490, 140}, {{0, 0, 240, 100}, {250, 0, 240, 140}}},
      {"600 gives columns of 295", 600, true, {100, 140}, {600, 140}, {{0, 0, 295, 100}, {305, 0, 295, 140}}},
      {"bigger text stacks at 1200", 1200, false, {100, 140}, {1200, 250}, {{0, 0, 1200, 100}, {0, 110, 1200, 140}}},
      {"one card never gets a column", 1200, true, {100}, {1200, 100}, {{0, 0, 1200, 100}}},
      {"no cards want nothing", 600, true, {}, {600, 0}, {}},
      {"cards of no height", 600, true, {0, 0}, {600, 0}, {{0, 0, 295, 0}, {305, 0, 295, 0}}},
      {"no width: the widest card, stacked", std::nullopt, true, {100, 140}, {100, 250}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SideBySide rule{240, 10, c.allowsColumns};
    std::vector<SideBySide::Measure> cards;
    for (const double h : c.heights) cards.push_back(fixedCard(h));
    EXPECT_EQ(rule.measure(c.width, cards), c.wants);
    if (c.width) {
      EXPECT_EQ(rule.place(QRectF(0, 0, *c.width, 500), cards), c.places);
    }
  }
  // A frame elsewhere: the places start at its corner.
  const SideBySide rule{240, 10, true};
  const std::vector<SideBySide::Measure> two{fixedCard(100), fixedCard(140)};
  EXPECT_EQ(rule.place(QRectF(20, 30, 600, 500), two), (std::vector<QRectF>{{20, 30, 295, 100}, {325, 30, 295, 140}}));
}

// What the caller of the cards keeps: the selection, the Ultra Hard value and what was reported.
struct Caller {
  BlockModeChoice selection = BlockModeChoice::firm;
  bool ultraHard = false;
  int ultraHardWrites = 0;
  std::vector<BlockModeChoice> picks;
  std::optional<QString> reason;

  ModeCards::Value value() {
    return {selection,
            {QStringLiteral("Gentle"), QStringLiteral("A pause first, then you may go on.")},
            {QStringLiteral("Firm"), QStringLiteral("Blocked apps and sites stay closed until the Block ends, however often you ask.")},
            {QStringLiteral("Ultra Hard"), QStringLiteral("No way out until it ends, even by quitting Vossa."),
             Binding<bool>([this] { return ultraHard; },
                           [this](const bool& on) {
                             ultraHard = on;
                             ++ultraHardWrites;
                           })},
            reason,
            QStringLiteral("Mode"),
            [this](BlockModeChoice choice) { picks.push_back(choice); }};
  }
};

// A window that records the keys reaching it, around the cards.
class KeyWindow : public QWidget {
 public:
  std::vector<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// The cards in a window that records the keys reaching it; the caller records what it is told.
class ModeCardsTest : public DesignTest {
 protected:
  void make(BlockModeChoice selection, std::optional<QString> reason = std::nullopt) {
    caller.selection = selection;
    caller.reason = std::move(reason);
    window = std::make_unique<KeyWindow>();
    window->setAttribute(Qt::WA_DontShowOnScreen);
    setColorScheme(window.get(), ColorScheme::light);
    setVossaSystemTextScale(window.get(), 1.0);
    window->resize(1400, 1000);
    window->show();
    cards = new ModeCards(caller.value(), window.get());
  }
  // A key pressed while `target` (inside the cards) has focus: it travels up as far as it is not
  // handled.
  static void press(QWidget* target, Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
  static void hover(QWidget* card, bool on) {
    QEvent event(on ? QEvent::Enter : QEvent::Leave);
    QApplication::sendEvent(card, &event);
  }

  Caller caller;
  std::unique_ptr<KeyWindow> window;
  ModeCards* cards = nullptr;
};

TEST_F(ModeCardsTest, CardsStandSideBySideFromFourHundredNinetyPointsAndStackWithBiggerText) {
  make(BlockModeChoice::firm);
  ModeCard* gentle = cards->gentleCard();
  ModeCard* firm = cards->firmCard();

  lay(*cards, 600);
  EXPECT_TRUE(cards->cardLayout()->inColumns());
  EXPECT_EQ(gentle->geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(gentle->width(), 295);
  EXPECT_EQ(firm->geometry().topLeft(), QPoint(305, 0));
  // The Firm card holds the Ultra Hard row and is taller; the Gentle card keeps its own height and
  // the group is as tall as the Firm card.
  EXPECT_GT(firm->height(), gentle->height());
  EXPECT_EQ(gentle->height(), gentle->heightForWidth(295));
  EXPECT_EQ(cards->group()->height(), firm->height());
  // Every line is whole: each text is at least as tall as its lines at its width.
  for (const RoleText* text : descendants<RoleText>(*cards)) {
    if (!text->isVisible()) continue;
    SCOPED_TRACE(text->text().toStdString());
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    EXPECT_GE(text->mapTo(cards, QPoint(0, text->height())).y(), 0);
    EXPECT_LE(text->mapTo(text->parentWidget(), QPoint(0, text->height())).y(), text->parentWidget()->height());
  }

  lay(*cards, 489);
  EXPECT_FALSE(cards->cardLayout()->inColumns());
  EXPECT_EQ(gentle->geometry(), QRect(0, 0, 489, gentle->heightForWidth(489)));
  EXPECT_EQ(firm->geometry().topLeft(), QPoint(0, gentle->height() + 10));
  EXPECT_EQ(cards->height(), gentle->height() + 10 + firm->height());

  lay(*cards, 490);
  EXPECT_TRUE(cards->cardLayout()->inColumns());
  EXPECT_EQ(firm->geometry().left(), 250);

  // Right to left, Gentle stands on the right.
  cards->setLayoutDirection(Qt::RightToLeft);
  lay(*cards, 600);
  EXPECT_EQ(gentle->geometry().left(), 305);
  EXPECT_EQ(firm->geometry().left(), 0);
  cards->setLayoutDirection(Qt::LeftToRight);

  setVossaBiggerText(window.get(), BiggerText(2));
  lay(*cards, 1200);
  EXPECT_FALSE(cards->rule().allowsColumns);
  EXPECT_FALSE(cards->cardLayout()->inColumns());
  EXPECT_EQ(firm->geometry().left(), 0);
  EXPECT_GT(firm->geometry().top(), gentle->geometry().bottom());
}

TEST_F(ModeCardsTest, AReasonStandsAboveTheCardsAndKeepsGentleFromEveryPick) {
  make(BlockModeChoice::firm, QStringLiteral("Gentle isn't available while Ultra Hard is on."));
  lay(*cards, 600);
  ModeCard* gentle = cards->gentleCard();
  ASSERT_TRUE(cards->reasonLine()->isVisible());
  EXPECT_EQ(cards->reasonLine()->text(), QStringLiteral("Gentle isn't available while Ultra Hard is on."));
  EXPECT_LE(cards->reasonLine()->geometry().bottom() + ModeCards::spacing, cards->group()->geometry().top());

  // No click, no hover fill, the name in the secondary colour.
  EXPECT_FALSE(gentle->isEnabled());
  gentle->button()->click();
  hover(gentle, true);
  EXPECT_EQ(gentle->currentLook(), (ModeCard::Look{false, std::nullopt}));
  EXPECT_EQ(gentle->nameText()->color(), Palette::textSecondary);
  EXPECT_EQ(cards->firmCard()->nameText()->color(), Palette::textPrimary);

  // Left is not the cards' to handle: the window sees it. Right picks Firm.
  press(cards->firmCard()->button(), Qt::Key_Left);
  EXPECT_TRUE(caller.picks.empty());
  EXPECT_EQ(window->keys, std::vector<int>{Qt::Key_Left});
  press(cards->firmCard()->button(), Qt::Key_Right);
  EXPECT_EQ(caller.picks, std::vector<BlockModeChoice>{BlockModeChoice::firm});

  // The reason lifted: Gentle can be picked again, with Left too, and the line takes no room.
  caller.reason.reset();
  caller.picks.clear();
  window->keys.clear();
  cards->set(caller.value());
  lay(*cards, 600);
  EXPECT_FALSE(cards->reasonLine()->isVisible());
  EXPECT_EQ(cards->group()->geometry().top(), 0);
  EXPECT_EQ(gentle->nameText()->color(), Palette::textPrimary);
  press(cards->firmCard()->button(), Qt::Key_Left);
  gentle->button()->click();
  EXPECT_EQ(caller.picks, (std::vector<BlockModeChoice>{BlockModeChoice::gentle, BlockModeChoice::gentle}));
  EXPECT_TRUE(window->keys.empty());
  // Other keys pass on.
  press(gentle->button(), Qt::Key_Up);
  EXPECT_EQ(window->keys, std::vector<int>{Qt::Key_Up});
}

TEST_F(ModeCardsTest, TheUltraHardRowShowsOnlyWhileFirmIsPickedAndItsSwitchWritesOnlyTheBinding) {
  make(BlockModeChoice::gentle);
  lay(*cards, 600);
  UltraHardRow* row = cards->firmCard()->ultraHardRow();
  EXPECT_FALSE(row->isVisible());
  EXPECT_FALSE(cards->gentleCard()->ultraHardRow()->isVisible());

  caller.selection = BlockModeChoice::firm;
  cards->set(caller.value());
  lay(*cards, 600);
  ASSERT_TRUE(row->isVisible());
  EXPECT_EQ(row->toggle()->value().size, SwitchSize::small);
  EXPECT_EQ(row->toggle()->value().label, QStringLiteral("Ultra Hard"));
  // The row sits under the card's button, inside the card.
  EXPECT_EQ(row->geometry().top(), cards->firmCard()->button()->geometry().bottom() + 1 + ModeCard::ultraHardGap);

  auto* flip = dynamic_cast<QAbstractButton*>(row->toggle()->formWidget());
  ASSERT_NE(flip, nullptr);
  flip->click();
  EXPECT_TRUE(caller.ultraHard);
  EXPECT_EQ(caller.ultraHardWrites, 1);
  EXPECT_TRUE(caller.picks.empty());
  EXPECT_EQ(cards->value().selection, BlockModeChoice::firm);

  // With focus on the switch the arrows still belong to the cards.
  press(flip, Qt::Key_Left);
  EXPECT_EQ(caller.picks, std::vector<BlockModeChoice>{BlockModeChoice::gentle});
  EXPECT_TRUE(window->keys.empty());
}

TEST_F(ModeCardsTest, OnlyAnEnabledUnselectedCardFillsUnderThePointer) {
  make(BlockModeChoice::gentle);
  lay(*cards, 600);
  ModeCard* gentle = cards->gentleCard();
  ModeCard* firm = cards->firmCard();
  // A point in the margin, clear of the texts and of the border.
  const auto ground = [](ModeCard* card) { return picture(*card).pixel(8 * scale, card->height() / 2 * scale); };
  const QRgb hoverFill = premultiplied(Palette::hoverFill.color(false, false, false));

  EXPECT_EQ(qAlpha(ground(firm)), 0);
  hover(firm, true);
  EXPECT_EQ(firm->currentLook(), (ModeCard::Look{false, Palette::hoverFill}));
  EXPECT_TRUE(near(ground(firm), hoverFill));
  hover(firm, false);
  EXPECT_EQ(qAlpha(ground(firm)), 0);

  // The selected card shows its surface either way.
  for (const bool on : {false, true}) {
    hover(gentle, on);
    EXPECT_EQ(gentle->currentLook(), (ModeCard::Look{true, Palette::surface2}));
  }
  // A preview of the hover look fills the unselected card as the pointer does.
  setVossaInteractionPreview(cards, InteractionPreview::hover);
  EXPECT_EQ(firm->currentLook().fill, Palette::hoverFill);
}

TEST_F(ModeCardsTest, TheFocusRingAndTheSurfaceReachPastTheEdgesOfTheCards) {
  make(BlockModeChoice::gentle);
  window->resize(640, 300);
  lay(*cards, 600, 20, 20);
  ModeCard* gentle = cards->gentleCard();
  // Beside the whole component, in the window: nothing of the component cuts them.
  EXPECT_EQ(gentle->ringHalo()->parentWidget(), window.get());
  EXPECT_EQ(gentle->surfaceHalo()->parentWidget(), window.get());
  const QRect card(gentle->mapTo(window.get(), QPoint(0, 0)), gentle->size());
  EXPECT_TRUE(gentle->surfaceHalo()->geometry().contains(card.adjusted(-1, -1, 1, 1)));

  // The ring's band lies 2 to 5 pt outside the card, left of the component's own edge.
  const auto ringPixel = [&] {
    return picture(*window).pixel(static_cast<int>((card.left() - 3.5) * scale), card.center().y() * scale);
  };
  const QRgb ring = premultiplied(FocusRingStyle::resolve(environment(gentle)));
  EXPECT_FALSE(gentle->showsFocusRing());
  EXPECT_FALSE(near(ringPixel(), ring, 8));  // only the card's shadow
  setVossaInteractionPreview(cards, InteractionPreview::focused);
  EXPECT_TRUE(gentle->showsFocusRing());
  EXPECT_TRUE(near(ringPixel(), ring, 8));

  // The halos follow the cards when they stack.
  lay(*cards, 400, 20, 20);
  const QRect firm(cards->firmCard()->mapTo(window.get(), QPoint(0, 0)), cards->firmCard()->size());
  EXPECT_EQ(cards->firmCard()->ringHalo()->geometry(), firm.adjusted(-5, -5, 5, 5));
  // Going with the cards.
  QPointer<QWidget> halo = gentle->surfaceHalo();
  delete cards;
  cards = nullptr;
  EXPECT_TRUE(halo.isNull());
}

TEST_F(ModeCardsTest, AssistiveTechnologiesReadOneGroupOfTwoSelectableButtons) {
  make(BlockModeChoice::firm);
  lay(*cards, 600);
  QAccessibleInterface* group = QAccessible::queryAccessibleInterface(cards->group());
  EXPECT_EQ(group->role(), QAccessible::Grouping);
  EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Mode"));

  struct Expected {
    ModeCard* card;
    QString name;
    bool selected;
  };
  const Expected expected[] = {
      {cards->gentleCard(), QStringLiteral("Gentle, A pause first, then you may go on."), false},
      {cards->firmCard(), QStringLiteral("Firm, Blocked apps and sites stay closed until the Block ends, however often you ask."), true}};
  for (const Expected& e : expected) {
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(e.card->button());
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), e.name);
    EXPECT_EQ(button->state().selected, e.selected);
    EXPECT_TRUE(isAccessibilityHidden(e.card->dot()));
    // The card between the group and its button is a plain unnamed widget of the group.
    EXPECT_EQ(group->indexOfChild(QAccessible::queryAccessibleInterface(e.card)) >= 0, true);
  }

  UltraHardRow* row = cards->firmCard()->ultraHardRow();
  QAccessibleInterface* rowElement = QAccessible::queryAccessibleInterface(row);
  EXPECT_EQ(rowElement->role(), QAccessible::Grouping);
  // Its title, the switch (named by the title) and its detail, in reading order.
  QStringList names;
  const std::function<void(QAccessibleInterface*)> collect = [&](QAccessibleInterface* element) {
    for (int i = 0; i < element->childCount(); ++i) {
      QAccessibleInterface* child = element->child(i);
      if (!child->text(QAccessible::Name).isEmpty()) {
        names << child->text(QAccessible::Name) + (child->role() == QAccessible::CheckBox ? " (switch)" : "");
      }
      collect(child);
    }
  };
  collect(rowElement);
  EXPECT_EQ(names, (QStringList{QStringLiteral("Ultra Hard"), QStringLiteral("Ultra Hard (switch)"),
                                QStringLiteral("No way out until it ends, even by quitting Vossa.")}));
}

TEST_F(ModeCardsTest, CallerTextsStandAsTheyAreAndEmptyTextsTakeNoRoom) {
  make(BlockModeChoice::gentle);
  caller.reason = QStringLiteral("<b>Locked</b> & more");
  ModeCards::Value value = caller.value();
  value.gentle = {QStringLiteral("<i>Gentle</i> & kind"), QString()};
  value.firm = {QString(), QString()};
  cards->set(value);
  lay(*cards, 600);
  EXPECT_EQ(cards->reasonLine()->textFormat(), Qt::PlainText);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(cards->gentleCard()->button())->text(QAccessible::Name),
            QStringLiteral("<i>Gentle</i> & kind"));
  // A card without texts is its margins around the dot.
  ModeCard* firm = cards->firmCard();
  EXPECT_FALSE(firm->detailText()->isVisible());
  EXPECT_EQ(firm->height(), 2 * ModeCard::verticalMargin + static_cast<int>(RadioDot::diameter));
}


}  // namespace VOSSA_FILE
}  // namespace
