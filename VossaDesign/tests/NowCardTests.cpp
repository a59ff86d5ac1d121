#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Palette.h>

#include "ComponentTesting.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeySequence>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>

using namespace vossa::design;
using namespace vossa::design::testing_support;

namespace {
namespace VOSSA_FILE {

// The pixel at a point (in points) of a picture.
QRgb at(const QImage& image, double x, double y) {
  return image.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

NowCard::Value minimalCard(NowLead lead = NowLead::block("moon.stars", IdentityTone::teal)) {
  return {std::move(lead),
          QStringLiteral("Wind Down"),
          QStringLiteral("Until 22:30"),
          std::nullopt,
          std::nullopt,
          std::nullopt,
          std::nullopt,
          std::nullopt,
          false};
}

NowCard::Value fullCard(NowLead lead, int* actions = nullptr) {
  return {std::move(lead),
          QStringLiteral("Deep Work"),
          QStringLiteral("Until 12:00"),
          QStringLiteral("Firm"),
          NowAction{QStringLiteral("End early"),
                    [actions] {
                      if (actions) ++*actions;
                    }},
          0.4,
          UnlockLine::Value{QStringLiteral("Slack is open"), QStringLiteral("9:58")},
          QStringLiteral("You've stayed off 4 times."),
          true};
}

NowRow::Value row(NowLead lead) {
  return {std::move(lead),
          QStringLiteral("Deep Work"),
          QStringLiteral("Until 12:00"),
          QStringLiteral("Firm"),
          0.4,
          UnlockLine::Value{QStringLiteral("Slack is open"), QStringLiteral("9:58")},
          QStringLiteral("Next: Lunch at 12:30"),
          QStringLiteral("Deep Work holds until 12:00")};
}

// Every descendant's place, by widget.
std::map<const QWidget*, QRect> geometries(const QWidget& root) {
  std::map<const QWidget*, QRect> places;
  for (const QWidget* w : root.findChildren<QWidget*>()) places[w] = w->geometry();
  return places;
}

TEST(ProgressLine, FillsTheClampedFractionOfTheOfferedWidthFromARoundedStart) {
  struct Case {
    double progress;
    double filled;  // points
  };
  const Case cases[] = {{0.5, 120}, {-1, 0}, {2, 240}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  auto window = host();
  const EnvironmentValues e = environment(window.get());
  const QRgb fill = premultiplied(Palette::ringProgress.resolve(e));
  const QRgb track = premultiplied(Palette::ringTrack.resolve(e));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "progress " << c.progress);
    ProgressLine line({c.progress}, window.get());
    line.setGeometry(0, 0, 240, line.sizeHint().height());
    ASSERT_EQ(line.height(), 3);
    const QImage image = picture(line);
    // Along the middle of the bar: the fill up to its end, the track after it.
    for (double x = 2; x < 238; x += 1) {
      const bool lit = x < c.filled - 0.5;
      const bool dark = x > c.filled + 0.5;
      if (lit) {
        EXPECT_TRUE(near(at(image, x, 1.5), fill)) << "x " << x;
      } else if (dark) {
        EXPECT_TRUE(near(at(image, x, 1.5), track)) << "x " << x;
      }
    }
    // The capsule's corners are clear: a rounded start, and a rounded end when full.
    EXPECT_LT(qAlpha(image.pixel(0, 0)), 40);
    EXPECT_LT(qAlpha(image.pixel(image.width() - 1, 0)), 40);
    if (c.filled > 0) {
      EXPECT_TRUE(near(at(image, 1.5, 1.5), fill, 12));
    }
    if (c.filled >= 240) {
      EXPECT_TRUE(near(at(image, 238.5, 1.5), fill, 12));
    }
  }
}

TEST(FocusGauge, LightsTheClampedArcClockwiseFromTwelveOverTheTrack) {
  auto window = host();
  const EnvironmentValues e = environment(window.get());
  const QRgb fill = premultiplied(Palette::ringProgress.resolve(e));
  const QRgb track = premultiplied(Palette::ringTrack.resolve(e));
  // A point of the ring's line (15 pt from the centre of a 36 pt gauge), by its angle clockwise
  // from 12 o'clock.
  const auto ring = [](const QImage& image, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return at(image, 18 + 15 * std::sin(a), 18 - 15 * std::cos(a));
  };
  struct Case {
    double remaining;
    bool lit[4];  // at 1:30, 3 o'clock less a little, 6 and 9 o'clock
  };
  const Case cases[] = {
      {0.25, {true, true, false, false}},
      {-0.3, {false, false, false, false}},
      {1.7, {true, true, true, true}},
  };
  const double angles[] = {45, 80, 180, 270};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "remaining " << c.remaining);
    FocusGauge gauge({c.remaining, FocusGauge::card}, window.get());
    EXPECT_EQ(gauge.size(), QSize(36, 36));
    const QImage image = picture(gauge);
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(near(ring(image, angles[i]), c.lit[i] ? fill : track, 6)) << angles[i] << " degrees";
    // The line is 3 pt wide around the circle inset 3 pt: clear inside and at the frame's edge.
    EXPECT_EQ(qAlpha(at(image, 18, 18)), 0);
    EXPECT_EQ(qAlpha(at(image, 18, 0.5)), 0);
  }
}

TEST(NowCard, WithOnlyItsFirstRowHasSixteenPointsAboveAndBelowIt) {
  auto window = host();
  NowCard card(minimalCard(), window.get());
  lay(card, 400, 20, 20);
  int top = card.height(), bottom = 0, shown = 0;
  for (QWidget* child : card.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isVisible()) continue;
    ++shown;
    top = std::min(top, child->geometry().top());
    bottom = std::max(bottom, child->geometry().bottom() + 1);
    // One row: every part shares its vertical centre.
    EXPECT_NEAR(child->geometry().center().y(), card.height() / 2.0, 1.0);
  }
  EXPECT_EQ(shown, 2);  // the badge and the titles
  EXPECT_EQ(top, 16);
  EXPECT_EQ(card.height() - bottom, 16);
  // The titles: title2 over body at their line heights, nothing in between.
  EXPECT_EQ(card.height(), 16 + 22 + 18 + 16);
}

TEST(NowCard, IsActiveLightsOnlyTheEdge) {
  auto window = host();
  NowCard card(fullCard(NowLead::focus(0.5)), window.get());
  lay(card, 420, 24, 24);
  window->resize(468, card.height() + 48);  // room for the card's shadow
  QApplication::processEvents();
  const auto before = geometries(card);
  picture(card);  // glyphs rasterised once, so both pictures draw them from the same cache
  const QImage content = picture(card);
  const QImage surround = picture(*window);

  NowCard::Value resting = card.value();
  resting.isActive = false;
  card.set(resting);
  QApplication::processEvents();
  EXPECT_EQ(geometries(card), before);
  EXPECT_EQ(picture(card), content);      // the card's own parts are drawn the same
  EXPECT_NE(picture(*window), surround);  // the card behind them is not
}

TEST(NowLead, BadgeIsTheChipOrTheGaugeAtTheCardsAndTheRowsSizes) {
  struct Case {
    NowLead lead;
    bool inCard;
    double chip;   // the chip's diameter, 0 when the gauge shows
    double gauge;  // the gauge's diameter, 0 when the chip shows
    bool toned;
  };
  const Case cases[] = {
      {NowLead::block("book", IdentityTone::sage), true, 32, 0, true},
      {NowLead::block("book", IdentityTone::sage), false, 30, 0, true},
      {NowLead::quiet("moon"), true, 32, 0, false},
      {NowLead::focus(0.4), true, 0, 36, false},
      {NowLead::focus(0.4), false, 0, 30, false},
  };
  auto window = host();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.inCard ? "card " : "row ") << c.lead.value().index());
    std::unique_ptr<QWidget> view;
    if (c.inCard)
      view = std::make_unique<NowCard>(minimalCard(NowLead::quiet("sun.max")), window.get());
    else
      view = std::make_unique<NowRow>(row(NowLead::quiet("sun.max")), window.get());
    lay(*view, 360);
    auto* chip = descendant<BlockSymbolChip>(*view);
    auto* gauge = descendant<FocusGauge>(*view);
    ASSERT_TRUE(chip && gauge);
    // A new lead reuses the badge's widgets.
    if (auto* card = dynamic_cast<NowCard*>(view.get())) {
      NowCard::Value v = card->value();
      v.lead = c.lead;
      card->set(v);
    } else {
      auto* r = static_cast<NowRow*>(view.get());
      NowRow::Value v = r->value();
      v.lead = c.lead;
      r->set(v);
    }
    QApplication::processEvents();
    EXPECT_EQ(descendant<BlockSymbolChip>(*view), chip);
    EXPECT_EQ(descendant<FocusGauge>(*view), gauge);
    EXPECT_EQ(chip->isVisible(), c.chip > 0);
    EXPECT_EQ(gauge->isVisible(), c.gauge > 0);
    if (c.chip > 0) {
      EXPECT_EQ(chip->size(), QSize(int(c.chip), int(c.chip)));
      EXPECT_EQ(chip->tone().has_value(), c.toned);
    } else {
      EXPECT_EQ(gauge->size(), QSize(int(c.gauge), int(c.gauge)));
    }
  }
}

TEST(NowCard, CardAndRowDifferInOrderOfLinesAndInTypeRoles) {
  auto window = host();
  NowCard card(fullCard(NowLead::block("book", IdentityTone::sage)), window.get());
  NowRow compact(row(NowLead::block("book", IdentityTone::sage)), window.get());
  lay(card, 420);
  lay(compact, 320);
  const auto y = [](QWidget& view, auto* part) { return part->mapTo(&view, QPoint()).y(); };
  // The card puts the unlock line above the progress line, the row below it.
  EXPECT_LT(y(card, descendant<UnlockLine>(card)), y(card, descendant<ProgressLine>(card)));
  EXPECT_GT(y(compact, descendant<UnlockLine>(compact)), y(compact, descendant<ProgressLine>(compact)));
  // The card's titles (title2 over body) stand taller than the row's (title3 over subheadline).
  const auto titles = [](QWidget& view) {
    for (QWidget* child : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (auto e = accessibleElement(child); e && e->children == AccessibleElement::Children::combine)
        return child->height();
    return 0;
  };
  EXPECT_EQ(titles(card), 22 + 18);
  EXPECT_EQ(titles(compact), 20 + 14);
}

TEST(NowCard, OmittedPartsTakeNoRoomAndComeBackInPlace) {
  auto window = host();
  NowCard card(fullCard(NowLead::block("book", IdentityTone::sage)), window.get());
  lay(card, 420);
  const int full = card.height();
  const auto parts = card.findChildren<QWidget*>();

  card.set(minimalCard(NowLead::block("book", IdentityTone::sage)));
  lay(card, 420);
  EXPECT_EQ(card.height(), 16 + 40 + 16);
  EXPECT_EQ(card.findChildren<QWidget*>(), parts);  // hidden, not destroyed
  EXPECT_FALSE(descendant<UnlockLine>(card)->isVisible());
  EXPECT_FALSE(descendant<LinkButton>(card)->isVisible());

  card.set(fullCard(NowLead::block("book", IdentityTone::sage)));
  lay(card, 420);
  EXPECT_EQ(card.height(), full);
}

TEST(NowCard, ActionRunsItsClosureOnceAndTheLatestOne) {
  auto window = host();
  int first = 0, second = 0;
  NowCard card(fullCard(NowLead::focus(1), &first), window.get());
  lay(card, 420);
  auto* link = descendant<LinkButton>(card);
  link->click();
  EXPECT_EQ(first, 1);
  card.set(fullCard(NowLead::focus(1), &second));
  link->click();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

TEST(NowCardAccessibility, CardKeepsItsPartsInReadingOrderAndTheRowIsOneSentence) {
  auto window = host();
  NowCard card(fullCard(NowLead::focus(0.3)), window.get());
  lay(card, 420);
  EXPECT_EQ(readElements(card),
            (QStringList{QStringLiteral("Deep Work, Until 12:00"), QStringLiteral("Firm"), QStringLiteral("End early"),
                         QStringLiteral("Slack is open, 9:58"), QStringLiteral("You've stayed off 4 times.")}));
  // Never the gauge or the progress line, nor the badge.
  for (QWidget* hidden :
       {static_cast<QWidget*>(descendant<FocusGauge>(card)), static_cast<QWidget*>(descendant<ProgressLine>(card))}) {
    EXPECT_TRUE(isAccessibilityHidden(hidden));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(hidden)->state().invisible);
  }
  // The combined titles and the unlock line are single elements; the action is a button.
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&card);
  for (int i = 0; i < iface->childCount(); ++i) {
    QAccessibleInterface* child = iface->child(i);
    const QString name = child->text(QAccessible::Name);
    if (name == QStringLiteral("End early")) {
      EXPECT_EQ(child->role(), QAccessible::Button);
    } else if (name.contains(QStringLiteral(", "))) {
      EXPECT_EQ(child->childCount(), 0);
    }
  }

  NowRow compact(row(NowLead::block("book", IdentityTone::sage)), window.get());
  lay(compact, 320);
  QAccessibleInterface* rowElement = QAccessible::queryAccessibleInterface(&compact);
  EXPECT_EQ(rowElement->text(QAccessible::Name), QStringLiteral("Deep Work holds until 12:00"));
  EXPECT_EQ(rowElement->childCount(), 0);  // title, detail and next line never on their own
  EXPECT_EQ(rowElement->role(), QAccessible::StaticText);
}

TEST(NowCardAccessibility, CallerTextsAreReadAndShownAsTheyStand) {
  auto window = host();
  NowCard::Value v = fullCard(NowLead::block("book", IdentityTone::sage));
  v.title = QStringLiteral("<b>Tom & Jerry</b>");
  v.action = NowAction{QStringLiteral("R&D"), [] {}};
  NowCard card(v, window.get());
  lay(card, 420);
  const QStringList read = readElements(card);
  ASSERT_FALSE(read.isEmpty());
  EXPECT_EQ(read[0], QStringLiteral("<b>Tom & Jerry</b>, Until 12:00"));
  auto* link = descendant<LinkButton>(card);
  EXPECT_TRUE(read.contains(QStringLiteral("R&D")));
  EXPECT_TRUE(link->shortcut().isEmpty());  // no Alt+D
}

TEST(UnlockLine, ATimeWithAsManyDigitsMovesNothing) {
  auto window = host();
  UnlockLine line({QStringLiteral("Slack is open"), QStringLiteral("9:58")}, window.get());
  lay(line, 300);
  const auto before = geometries(line);
  const int height = line.height();
  line.set({QStringLiteral("Slack is open"), QStringLiteral("8:47")});
  lay(line, 300);
  EXPECT_EQ(geometries(line), before);
  EXPECT_EQ(line.height(), height);
  // Callout at its 16 pt line with 8 pt above and below; read as the text, then the time.
  EXPECT_EQ(height, 8 + 16 + 8);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&line)->text(QAccessible::Name),
            QStringLiteral("Slack is open, 8:47"));
}

}  // namespace VOSSA_FILE
}  // namespace
