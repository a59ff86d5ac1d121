/*
 * Drives the list chips, day toggles, colour swatches and form texts as a user would, by clicks
 * and menu actions, and checks what they show, what they write back and what they tell assistive
 * technology. The controls read and write through bindings, mostly to a value the test owns, so a
 * test can change that value behind a control's back or make it refuse writes. Colours and
 * measures are checked on look values, made from an environment without a widget or taken from a
 * live control. One test counts pixels in a rendered picture, and one runs again in another
 * language.
 */
#include <VossaFeatures/EditorControls/ColourSwatches.h>
#include <VossaFeatures/EditorControls/DayToggles.h>
#include <VossaFeatures/EditorControls/FormText.h>
#include <VossaFeatures/EditorControls/ListChipsField.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/Phrasing.h>

#include "../support/SeededModel.h"

#include <DomainModel/AppList.h>
#include <DomainModel/Look.h>
#include <DomainModel/Weekday.h>
#include <Foundation/Date.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Seed.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>

#include <ComponentTesting.h>
#include <support/InterfaceLanguage.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace Palette = design::Palette;
namespace ts = design::testing_support;
using domain::IdentityColor;
using domain::Weekday;
using domain::WeekdaySet;
using featuretest::SeededModel;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A widget without an accessible element yields an empty string, so a missing element shows up as
// a wrong name in the comparison.
QString nameOf(const QWidget* widget) {
  const std::optional<design::AccessibleElement> element = design::accessibleElement(widget);
  return element ? element->label : QString();
}
// Being selected is not enough: the element must also be marked as a toggle. A widget without an
// element counts as not chosen.
bool chosen(const QWidget* widget) {
  const std::optional<design::AccessibleElement> element = design::accessibleElement(widget);
  return element && element->traits.isSelected && element->traits.toggle == true;
}

// The caller's value behind a binding, with every write recorded.
template <class T>
struct Owned {
  T value;
  // Holds the values in the order they were written, including a write that repeats the current
  // value, which the value alone would not reveal.
  std::vector<T> writes;
  // The closures keep a pointer to this object, so it must stay where it is and exist for as long
  // as anything reads or writes through the binding.
  design::Binding<T> binding() {
    return design::Binding<T>([this] { return value; },
                              [this](const T& v) {
                                writes.push_back(v);
                                value = v;
                              });
  }
};

// ---- The list chips

struct ChipsFixture : ts::DesignTest {
  // Declared before the reference below, which is bound to its model, and before the window, so
  // that the window and the controls in it are destroyed while the model still exists.
  SeededModel seeded{appcore::Seed::firm, "Europe/Berlin", 10, 0};
  appcore::AppModel& model = *seeded.model;
  std::unique_ptr<QWidget> window = ts::host();
  Owned<std::vector<UUID>> ids;
  int newLists = 0;

  // The window owns the field. Without a new-list action the field gets an empty function, which
  // changes what its add control shows once every list is chosen.
  ListChipsField* field(bool locked, bool withNewList) {
    return new ListChipsField(
        ListChipsField::Value{&model, ids.binding(), locked,
                              withNewList ? std::function<void()>([this] { ++newLists; }) : nullptr},
        window.get());
  }
  std::vector<UUID> allLists() const {
    std::vector<UUID> all;
    for (const domain::AppList& list : *model.lists) all.push_back(list.id);
    return all;
  }
  // Saves a list with the given name and returns its fresh id. The check is an EXPECT because
  // gtest's ASSERT macros return without a value and so cannot be used in a function that returns
  // one.
  UUID addList(const std::string& name) {
    const domain::AppList list(UUID(), name, domain::Look{}, std::nullopt, {}, {}, {"example.com"}, Date(0));
    EXPECT_TRUE(model.save(list).has_value()) << name;
    return list.id;
  }
  // Flattens a menu into strings, so that one comparison covers order, dividers and enabled state:
  // a disabled entry gets \" (off)\" after its title and a divider becomes a dash.
  static QStringList titles(const VossaMenuButton& menu) {
    QStringList shown;
    for (const MenuButtonItem& item : menu.value().items)
      shown << (item.isDivider ? QStringLiteral("—") : item.title + (item.isEnabled ? "" : " (off)"));
    return shown;
  }
};

TEST_F(ChipsFixture, ShowsAChipPerExistingListKeepsMissingIDsAndFollowsTheModel) {
  // Lists of the test's own: no Block uses them, so one can be deleted.
  const UUID first = addList("Reading");
  const UUID second = addList("Work");
  const UUID gone = UUID();
  ids.value = {first, gone, second};
  ListChipsField* chips = field(false, true);

  // Three ids go in and two chips come out, because no list has the middle id.
  EXPECT_EQ(chips->chipIDs(), (std::vector<UUID>{first, second}));
  EXPECT_EQ(nameOf(chips->chips()[0]), QStringLiteral("Reading"));

  ASSERT_TRUE(model.deleteList(first).has_value());
  EXPECT_EQ(chips->chipIDs(), (std::vector<UUID>{second}));  // the chip goes at once
  // The deleted list's id stays in the caller's value, just like the unknown one: the field drops
  // the chip and leaves the ids alone, since only a user's action may write.
  EXPECT_EQ(ids.value, (std::vector<UUID>{first, gone, second}));
  EXPECT_TRUE(ids.writes.empty());
}

// A field made before it is placed (as a sheet builds its form) measures its chips again in the
// window it lands in: a larger text size there makes every chip as large as one made in place.
TEST_F(ChipsFixture, AFieldPlacedInAWindowWithLargerTextSizesItsChipsThere) {
  ids.value = {addList("Social Networks")};
  // Set before the first field is made, so that field is measured at 1.4 from the start and serves
  // as the yardstick for the other.
  design::setVossaSystemTextScale(window.get(), 1.4);
  ListChipsField* inPlace = field(false, true);
  // Without a parent this field cannot see the window's text scale, so its chips are first
  // measured without it.
  auto* madeFirst = new ListChipsField(ListChipsField::Value{&model, ids.binding(), false, [] {}});
  madeFirst->adjustSize();
  const QSize before = madeFirst->chips().front()->size();
  // Reparenting hides a widget and moves it to the new parent's origin, hence the move and the
  // show that follow.
  madeFirst->setParent(window.get());
  madeFirst->move(0, 100);
  window->show();
  madeFirst->show();
  for (QWidget* field : {static_cast<QWidget*>(inPlace), static_cast<QWidget*>(madeFirst)}) field->adjustSize();
  QApplication::processEvents();
  const ListChip* placed = madeFirst->chips().front();
  EXPECT_GT(placed->width(), before.width());
  EXPECT_EQ(placed->size(), inPlace->chips().front()->size());
  // The remove button must move with the larger text too; a chip of the right size could still
  // hold a button at its old place.
  EXPECT_EQ(placed->findChild<QAbstractButton*>()->geometry(),
            inPlace->chips().front()->findChild<QAbstractButton*>()->geometry());
}

TEST_F(ChipsFixture, RemovingAChipRemovesEveryOccurrenceOfItsList) {
  const UUID first = (*model.lists)[0].id;
  const UUID second = (*model.lists)[1].id;
  ids.value = {first, second, first};
  ListChipsField* chips = field(false, false);
  ASSERT_EQ(chips->chips().size(), 3u);
  EXPECT_EQ(chips->chips()[0]->removeButton()->accessibleName(),
            qs(Copy::Blocks::removeList((*model.lists)[0].name)));

  // The click is on the last chip, a repeat of the first: {first, second, first} becomes {second}
  // in a single write, not one write per occurrence.
  chips->chips()[2]->removeButton()->click();
  EXPECT_EQ(ids.writes, (std::vector<std::vector<UUID>>{{second}}));
  EXPECT_EQ(chips->chipIDs(), (std::vector<UUID>{second}));
}

TEST_F(ChipsFixture, LockedChipsCannotBeRemovedButListsCanStillBeAdded) {
  const UUID first = (*model.lists)[0].id;
  ids.value = {first};
  ListChipsField* chips = field(true, false);
  ts::lay(*chips, 600);
  ASSERT_EQ(chips->chips().size(), 1u);
  // isVisibleTo asks whether the button would show if the field did, so the answer does not depend
  // on the window being on screen.
  EXPECT_FALSE(chips->chips()[0]->removeButton()->isVisibleTo(chips));
  EXPECT_FALSE(chips->chips()[0]->look().removable);

  // The menu lists the other lists in the model's order; choosing the first appends it.
  const std::vector<MenuButtonItem>& items = chips->addMenu()->value().items;
  // One list is chosen, so the menu holds one entry fewer than the model has lists. The count is
  // exact because this field has no new-list action, which would add a divider and an entry of its
  // own.
  ASSERT_EQ(items.size(), model.lists->size() - 1);
  EXPECT_EQ(items[0].title, qs((*model.lists)[1].name));
  // Runs the entry's action directly, without opening the menu.
  items[0].action();
  EXPECT_EQ(ids.value, (std::vector<UUID>{first, (*model.lists)[1].id}));
  EXPECT_EQ(chips->chipIDs(), ids.value);
  // The lock covers a list added just now as well: it can be put in but not taken out again.
  EXPECT_FALSE(chips->chips()[1]->removeButton()->isVisibleTo(chips));
}

TEST_F(ChipsFixture, TheAddControlWhenEveryListIsChosenAndAtTheListLimit) {
  ids.value = allLists();
  // Both fields are bound to the same ids and differ in the new-list action alone.
  ListChipsField* withNew = field(false, true);
  ListChipsField* without = field(false, false);

  // With a new-list action only the capsule shows, and runs it.
  EXPECT_FALSE(withNew->newListButton()->isHidden());
  EXPECT_TRUE(withNew->addMenu()->isHidden());
  EXPECT_EQ(withNew->newListButton()->value().label, qs(Copy::Blocks::newList()));
  EXPECT_TRUE(withNew->newListButton()->isEnabled());
  EXPECT_TRUE(withNew->newListButton()->toolTip().isEmpty());
  withNew->newListButton()->value().action();
  EXPECT_EQ(newLists, 1);
  // Without one, the menu says there is nothing left.
  EXPECT_TRUE(without->newListButton()->isHidden());
  EXPECT_EQ(titles(*without->addMenu()), QStringList{qs(Copy::Blocks::noListsLeft()) + " (off)"});

  // At 20 lists the capsule is disabled and says why; the menu's own entry is disabled too.
  for (int n = static_cast<int>(model.lists->size()); n < domain::AppList::maximumCount; ++n)
    addList("List " + std::to_string(n));
  // Ties the model's limit, which the loop fills up to, to the number 20 written out in the
  // tooltip below.
  ASSERT_EQ(model.lists->size(), 20u);
  EXPECT_TRUE(withNew->newListButton()->isHidden());  // the new lists are not chosen: the menu shows
  // Assigning the value directly tells no field about it. Handing the field its own value again
  // makes it read the binding anew.
  ids.value = allLists();
  withNew->set(withNew->value());
  EXPECT_FALSE(withNew->newListButton()->isEnabled());
  EXPECT_EQ(withNew->newListButton()->toolTip(),
            design::PlainText::toolTip(QStringLiteral("You have 20 Lists, the most Vossa keeps. Delete one to make another.")));
  // The list dropped is the last one added. The loop names lists by their index, so the twentieth
  // is \"List 19\", and it is the single list left to offer.
  ids.value.pop_back();
  withNew->set(withNew->value());
  EXPECT_TRUE(withNew->newListButton()->isHidden());
  EXPECT_EQ(titles(*withNew->addMenu()),
            (QStringList{"List 19", QStringLiteral("—"), qs(Copy::Blocks::newList()) + " (off)"}));
}

// A name that looks like markup must come through letter for letter in the drawn text, the chip's
// accessible name and the remove button's.
TEST_F(ChipsFixture, ANameIsShownAndReadAsItStands) {
  const UUID tagged = addList("<b>x</b>");
  ids.value = {tagged};
  ListChipsField* chips = field(false, true);
  ts::lay(*chips, 600);
  ASSERT_EQ(chips->chips().size(), 1u);
  ListChip* chip = chips->chips()[0];
  EXPECT_EQ(chip->look().name, QStringLiteral("<b>x</b>"));
  EXPECT_EQ(nameOf(chip), QStringLiteral("<b>x</b>"));
  EXPECT_EQ(chip->removeButton()->accessibleName(), QStringLiteral("Remove <b>x</b>"));
  // The remove button's hit area is 20 x 20 around the glyph; the chip only makes room for the glyph.
  const ListChipLook look = chip->look();
  EXPECT_LT(look.glyphRect.width(), ListChipLook::hitSide);
  EXPECT_EQ(chip->removeButton()->size(), QSize(20, 20));
  // The chip ends one padding after the glyph, not after the larger hit area, which therefore
  // reaches beyond the space reserved for it.
  EXPECT_EQ(look.size.width(), look.glyphRect.right() + ListChipLook::padding);
  EXPECT_EQ(chip->width(), static_cast<int>(std::ceil(look.size.width())));
  const QPointF offset = QRectF(chip->removeButton()->geometry()).center() - look.glyphRect.center();
  // The button sits on whole pixels while the glyph's rectangle may be fractional, so their
  // centres can differ a little: half a point each way adds up to the 1.0 allowed.
  EXPECT_LE(std::abs(offset.x()) + std::abs(offset.y()), 1.0);
}

// ---- The day toggles

struct DaysFixture : ts::DesignTest {
  std::unique_ptr<QWidget> window = ts::host();
  Owned<WeekdaySet> days;

  // The model is a parameter because the tests seed their own, one of them with different first
  // weekdays.
  DayToggles* toggles(const appcore::AppModel& model) {
    return new DayToggles(DayToggles::Value{Phrasing(model), days.binding()}, window.get());
  }
  static QStringList names(const DayToggles& row) {
    QStringList shown;
    for (QAbstractButton* toggle : row.toggles()) shown << nameOf(toggle);
    return shown;
  }
};

TEST_F(DaysFixture, StartOnMondayWhateverTheCalendarsFirstWeekday) {
  for (const int firstWeekday : {1, 2}) {
    SCOPED_TRACE(firstWeekday);
    SeededModel seeded(appcore::Seed::firm, "Europe/Berlin", 10, 0, firstWeekday);
    DayToggles* row = toggles(*seeded.model);
    std::vector<Weekday> order;
    for (int i = 0; i < 7; ++i) order.push_back(row->day(i));
    EXPECT_EQ(order, std::vector<Weekday>(domain::Weekdays::displayOrder.begin(), domain::Weekdays::displayOrder.end()));
    EXPECT_EQ(names(*row), (QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}));
    EXPECT_EQ(row->look(0).letter, QStringLiteral("M"));
    EXPECT_EQ(nameOf(row), qs(Copy::Blocks::days()));
    EXPECT_EQ(design::accessibleElement(row)->role, QAccessible::Grouping);
    // The window belongs to the fixture but the model to this round, so the row is removed before
    // its model goes out of scope.
    delete row;
  }
}

TEST_F(DaysFixture, EveryDayCanBeTurnedOffAndOnAgain) {
  SeededModel seeded(appcore::Seed::firm, "Europe/Berlin", 10, 0);
  days.value = domain::Weekdays::everyDay();
  DayToggles* row = toggles(*seeded.model);
  for (QAbstractButton* toggle : row->toggles()) EXPECT_TRUE(chosen(toggle));

  // Each click takes out one day and writes once, which makes seven writes. The last click leaves
  // the set empty: the row does not insist on a day.
  for (QAbstractButton* toggle : row->toggles()) toggle->click();
  EXPECT_TRUE(days.value.empty());
  EXPECT_EQ(days.writes.size(), 7u);
  for (QAbstractButton* toggle : row->toggles()) EXPECT_FALSE(chosen(toggle));

  row->toggles()[6]->click();
  EXPECT_EQ(days.value, WeekdaySet{Weekday::sunday});
  EXPECT_TRUE(chosen(row->toggles()[6]));
  // A caller that refuses a write keeps its days, and the row shows them.
  row->set(DayToggles::Value{Phrasing(*seeded.model), design::Binding<WeekdaySet>::constant({Weekday::monday})});
  row->toggles()[0]->click();
  EXPECT_TRUE(chosen(row->toggles()[0]));
  EXPECT_FALSE(chosen(row->toggles()[6]));
}

// Run under VOSSA_LANGUAGE=de (below).
TEST_F(DaysFixture, DISABLED_AreNamedInTheInterfacesLanguage) {
  SeededModel seeded(appcore::Seed::firm, "Europe/Berlin", 10, 0);
  DayToggles* row = toggles(*seeded.model);
  EXPECT_EQ(names(*row), (QStringList{"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"}));
}

TEST(DayTogglesLanguage, AreNamedInTheInterfacesLanguage) {
  // The name must match the test above exactly. Its DISABLED_ prefix keeps it out of an ordinary
  // run, where the day names are English.
  EXPECT_TRUE(testsupport::passInLanguage("de", "DaysFixture.DISABLED_AreNamedInTheInterfacesLanguage"));
}

// ---- The colour swatches

struct SwatchesTest : ts::DesignTest {};
struct FormTextTest : ts::DesignTest {};

// Shows the widget at its ideal size.
void fit(QWidget& widget) {
  widget.show();
  QApplication::processEvents();
  // The hint is read after the widget has been shown and has handled its events, and the second
  // round lets the new size take effect.
  widget.resize(widget.sizeHint());
  QApplication::processEvents();
}

TEST_F(SwatchesTest, EightInOrderAndTheSelectedOneWrittenAgainChangesNothing) {
  std::unique_ptr<QWidget> window = ts::host();
  Owned<IdentityColor> colour{IdentityColor::sage, {}};
  auto* row = new ColourSwatches(ColourSwatches::Value{colour.binding()}, window.get());

  QStringList names;
  for (QAbstractButton* swatch : row->swatches()) names << nameOf(swatch);
  EXPECT_EQ(names, (QStringList{"Lavender", "Periwinkle", "Sky", "Teal", "Sage", "Sand", "Rose", "Mauve"}));
  EXPECT_EQ(nameOf(row), qs(Copy::Blocks::colour()));

  const std::optional<design::AccessibleElement> before = design::accessibleElement(row->swatches()[4]);
  // Index 4 is sage, already selected. Unlike a day toggle, a swatch does not turn off on a second
  // click: the value and the whole accessible element stay as they were.
  row->swatches()[4]->click();
  EXPECT_EQ(colour.value, IdentityColor::sage);
  EXPECT_EQ(design::accessibleElement(row->swatches()[4]), before);

  row->swatches()[6]->click();
  EXPECT_EQ(colour.value, IdentityColor::rose);
  // Checks all eight, so that the old selection is seen to lose its ring and its chosen state when
  // rose, index 6, gains them.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(chosen(row->swatches()[static_cast<std::size_t>(i)]), i == 6) << i;
    EXPECT_EQ(row->look(i).ring.has_value(), i == 6) << i;
  }
}

TEST_F(SwatchesTest, OnlyTheSelectedSwatchHasARingTwoPointsWideOnePointFromItsDot) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    std::unique_ptr<QWidget> window = ts::host(dark);
    auto* row = new ColourSwatches(ColourSwatches::Value{design::Binding<IdentityColor>::constant(IdentityColor::teal)},
                                   window.get());
    fit(*row);
    const QImage image = ts::picture(*row);
    const int centre = 13 * ts::scale;  // the swatches' middle row, in device pixels
    for (int i = 0; i < 8; ++i) {
      const QAbstractButton* swatch = row->swatches()[static_cast<std::size_t>(i)];
      const QRgb tone = ts::premultiplied(row->look(i).dot);
      const int left = swatch->x() * ts::scale;
      // Reads the pixel a given number of points in from the swatch's left edge. The product is
      // cut down to a whole pixel: at a scale of 2, 1.8 points is 3.6 and reads pixel 3.
      const auto at = [&](double points) { return image.pixel(left + static_cast<int>(points * ts::scale), centre); };
      const bool selected = i == 3;
      // 0 to 2 pt the ring, 2 to 3 pt the gap, from 3 pt the dot.
      for (const double x : {0.1, 1.0, 1.8}) EXPECT_EQ(ts::near(at(x), tone, 24), selected) << i << " at " << x;
      // The gap must be all but transparent on every swatch, selected or not; an alpha of up to 8
      // leaves room for smoothed edges.
      for (const double x : {2.1, 2.8}) EXPECT_LE(qAlpha(at(x)), 8) << i << " at " << x;
      // Close to the dot's edge the colour may be blended, so the tolerance is wider here than at
      // 10 points, well inside the dot.
      EXPECT_TRUE(ts::near(at(3.2), tone, 24)) << i;
      EXPECT_TRUE(ts::near(at(10), tone)) << i;
    }
  }
}

// ---- The looks

TEST(EditorControlLooks, FollowTheirStateAndAppearance) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    // The environment is filled in by hand, with a text scale of 1.0 so that the point values
    // below hold as written.
    design::EnvironmentValues environment;
    environment.colorScheme = dark ? design::ColorScheme::dark : design::ColorScheme::light;
    environment.vossaSystemTextScale = 1.0;
    // Expected colours are resolved in the same environment as the looks, so the same checks serve
    // light and dark.
    const auto colour = [&](const design::VossaColor& token) { return token.resolve(environment); };

    const DayToggleLook on = DayToggleLook::make("M", true, environment);
    EXPECT_EQ(on.letterColor, colour(Palette::accentText));
    EXPECT_EQ(on.fill, colour(Palette::selectionFill));
    // Fill and border exclude each other: a chosen day has a fill and no border, an unchosen one a
    // border and no fill.
    EXPECT_FALSE(on.border.has_value());
    const DayToggleLook off = DayToggleLook::make("M", false, environment);
    EXPECT_EQ(off.letterColor, colour(Palette::textSecondary));
    EXPECT_FALSE(off.fill.has_value());
    EXPECT_EQ(off.border, colour(Palette::line));

    const ListChipLook chip = ListChipLook::make("Reading", true, environment);
    EXPECT_EQ((std::vector<QColor>{chip.textColor, chip.glyphColor, chip.fill, chip.border}),
              (std::vector<QColor>{colour(Palette::textPrimary), colour(Palette::textSecondary),
                                   colour(Palette::surface2), colour(Palette::line)}));
    EXPECT_EQ(chip.size.height(), 24);
    EXPECT_EQ(chip.textRect.left(), 10);
    // If the text ends at 60, the glyph starts at 66, while a chip that cannot be removed simply
    // ends at 70, as checked below.
    EXPECT_EQ(chip.glyphRect.left(), chip.textRect.right() + 6);
    const ListChipLook fixed = ListChipLook::make("Reading", false, environment);
    EXPECT_EQ(fixed.size.width(), fixed.textRect.right() + 10);

    const SwatchLook swatch = SwatchLook::make(IdentityColor::rose, true, environment);
    EXPECT_EQ(swatch.dot, design::IdentityTones::color(design::IdentityTone::rose).resolve(environment));
    EXPECT_EQ(swatch.ring, swatch.dot);

    EXPECT_EQ(FormLabelLook::make(environment).color, colour(Palette::textSecondary));
    const ProblemLineLook problem = ProblemLineLook::make("Pick at least one day.", std::nullopt, environment);
    EXPECT_EQ(problem.dotColor, colour(Palette::noticeIcon));
    EXPECT_EQ(problem.textColor, colour(Palette::noticeText));
  }
}

// ---- The form texts

TEST_F(FormTextTest, CaptionsOfAGridColumnShareTheirTrailingEdge) {
  std::unique_ptr<QWidget> window = ts::host();
  auto* form = new QWidget(window.get());
  auto* grid = new QGridLayout(form);
  auto* shortCaption = new FormLabel("A", form);
  auto* longCaption = new FormLabel("What to block, in full", form);
  // Sharing a grid column gives both captions the width of the longer one; the trailing alignment
  // then brings the short text to the common edge.
  grid->addWidget(shortCaption, 0, 0);
  grid->addWidget(longCaption, 1, 0);
  grid->addWidget(new QWidget(form), 0, 1);
  form->show();
  form->resize(500, form->sizeHint().height());
  QApplication::processEvents();

  EXPECT_GE(shortCaption->width(), 98);
  EXPECT_EQ(shortCaption->geometry().right(), longCaption->geometry().right());
  EXPECT_TRUE(shortCaption->alignment() & Qt::AlignTrailing);
  shortCaption->set("<i>Name</i>");
  // A QLabel left to detect the format itself would take this text for markup and show it in
  // italics without its tags.
  EXPECT_EQ(shortCaption->textFormat(), Qt::PlainText);
  EXPECT_EQ(shortCaption->text(), QStringLiteral("<i>Name</i>"));
}

TEST_F(FormTextTest, ProblemLineSitsItsDotOnTheBaselineAndWrapsWithoutCuttingText) {
  std::unique_ptr<QWidget> window = ts::host();
  const QString text = QStringLiteral("Choose at least one day, or the Block never starts.");
  auto* line = new ProblemLine(text, window.get());
  const ProblemLineLook wide = line->look();
  const ProblemLineLook narrow = line->look(120);

  // The dot is 6 by 6 with its bottom on the baseline: for a baseline at 14 it runs from 8 to 14.
  // The text starts at 12, one dot's width after it.
  EXPECT_EQ(wide.dotRect, QRectF(0, wide.baseline - 6, 6, 6));
  EXPECT_EQ(wide.textRect.left(), 12);
  EXPECT_EQ(wide.textRect.height(), wide.lineHeight);
  EXPECT_EQ(narrow.dotRect.bottom(), narrow.baseline);
  // Within 120 points the sentence needs three lines or more, so a height of one or two lines
  // would mean that text is lost.
  EXPECT_GE(narrow.textRect.height(), 3 * narrow.lineHeight);
  EXPECT_EQ(narrow.size.width(), 120);
  // Heights of widgets are whole numbers, so the look's height is rounded up: 40.2 becomes 41,
  // where 40 would cut into the last line.
  EXPECT_EQ(line->heightForWidth(120), static_cast<int>(std::ceil(narrow.size.height())));
  EXPECT_EQ(nameOf(line), text);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
