/*
 * Switches the selected section on a router and checks which view the content widget builds, shows
 * and destroys in answer. Most tests pass in recording factories in place of the real ones, so
 * each view that gets made leaves a name and a guarded pointer that can be compared with the
 * expected sequence. The fixture owns the model, router and window state that the content refers
 * to, and the host window owns the content. Titles are checked through the placeholders that
 * appear when no factories are given, in English directly and in German through a disabled test
 * that another test starts by name.
 */
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/Blocks/BlocksView.h>
#include <VossaFeatures/Breathe/BreatheSection.h>
#include <VossaFeatures/Insights/InsightsView.h>
#include <VossaFeatures/Lists/ListsView.h>
#include <VossaFeatures/Today/TodayView.h>

#include <ComponentTesting.h>
#include <support/InterfaceLanguage.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/Insights.h>
#include <DomainModel/RawValue.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaDesign/RoleText.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vossa;
using namespace vossa::features;
using Section = appcore::Router::Section;
namespace ts = vossa::design::testing_support;
namespace modeltest = vossa::appcore::modeltest;

namespace {
namespace VOSSA_FILE {

constexpr Section allSections[] = {Section::today, Section::blocks, Section::lists, Section::breathe,
                                   Section::insights};

// Section views that record what was made: each view is named after its section (and, for
// Insights, its range), and every one made is kept to see whether it still exists.
struct Recorder {
  // One entry per factory call, in call order, kept after its view is gone so that repeated views
  // of one section stay countable.
  struct Made {
    std::string name;
    // A QPointer turns null by itself when its widget is destroyed, which is what lets alive()
    // count without being told of deletions.
    QPointer<QWidget> view;
  };
  std::vector<Made> made;

  // The view is returned without a parent, so whoever called the factory has to take it over. The
  // name goes to the object name before it is moved into the record.
  QWidget* make(std::string name) {
    auto* view = new QWidget;
    view->setObjectName(QString::fromStdString(name));
    made.push_back({std::move(name), view});
    return view;
  }
  // The factories capture this recorder by pointer, so it has to stay at the same address for as
  // long as a section or range can still change. The four plain sections share one maker, and
  // Insights needs its own because its factory takes the range.
  SectionViews views() {
    const auto named = [this](Section section) {
      return [this, section](appcore::AppModel&, appcore::Router&, MainWindowState&) {
        return make(std::string(domain::rawValue(section)));
      };
    };
    SectionViews v;
    v.today = named(Section::today);
    v.blocks = named(Section::blocks);
    v.lists = named(Section::lists);
    v.breathe = named(Section::breathe);
    v.insights = [this](appcore::AppModel&, domain::InsightsRange range) {
      // The range is part of the name, so a change from week to thirtyDays shows as
      // "insights.week" followed by "insights.thirtyDays".
      return make("insights." + std::string(domain::rawValue(range)));
    };
    return v;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const Made& m : made) result.push_back(m.name);
    return result;
  }
  // How many of the views made still exist, once deletions waiting for the event loop ran.
  int alive() const {
    // A widget handed to deleteLater lives until its DeferredDelete event is delivered, and no
    // event loop runs in these tests. Without this line a view waiting for deletion would still
    // count as alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int count = 0;
    for (const Made& m : made) count += m.view ? 1 : 0;
    return count;
  }
};

class SectionContentTest : public ts::DesignTest {
 protected:
  void SetUp() override {
    ts::DesignTest::SetUp();
    model = kit.makeModel();
    window = ts::host();
  }
  void TearDown() override {
    // Destroys the content with its window while the model, router and state it refers to still
    // exist, and before the base class tears down.
    window.reset();
    ts::DesignTest::TearDown();
  }
  // The window is the content's parent and deletes it, so the returned pointer is good until
  // TearDown. Call it once per test, because a widget takes only one top-level layout.
  SectionContent* makeContent(SectionViews views) {
    auto* content = new SectionContent(*model, router, state, std::move(views), window.get());
    auto* column = new QVBoxLayout(window.get());
    column->addWidget(content);
    return content;
  }

  modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;
  appcore::Router router;
  MainWindowState state;
  std::unique_ptr<QWidget> window;
};

// Walks through all five sections and back to Today, comparing the whole history of made views
// after each step, so an extra or a missing view fails at the step that caused it.
TEST_F(SectionContentTest, EachSectionShowsOnlyItsOwnViewAndTheOneBeforeIsDestroyed) {
  Recorder recorder;
  SectionContent* content = makeContent(recorder.views());
  // The first view is made during construction, before any section is set.
  ASSERT_EQ(recorder.names(), std::vector<std::string>{"today"});

  std::vector<std::string> expected{"today"};
  for (const Section section : {Section::blocks, Section::lists, Section::breathe, Section::insights, Section::today}) {
    router.section.set(section);
    // Insights is expected as "insights.week" because the state's range has not been touched and
    // starts at week.
    expected.push_back(section == Section::insights ? "insights.week" : std::string(domain::rawValue(section)));
    EXPECT_EQ(recorder.names(), expected);
    EXPECT_EQ(content->section(), section);
    // The content has to show the very widget the factory returned last, not just one with the
    // right name.
    EXPECT_EQ(content->view(), recorder.made.back().view.data());
    EXPECT_TRUE(content->view()->isVisibleTo(content));
    EXPECT_EQ(recorder.alive(), 1) << "after " << domain::rawValue(section);
  }
  // Selecting the section that shows makes nothing.
  router.section.set(Section::today);
  // Only the count is compared here: one more view of Today would raise it from six to seven.
  EXPECT_EQ(recorder.made.size(), expected.size());
}

TEST_F(SectionContentTest, InsightsIsMadeAgainWithTheNewRangeOnlyWhileItShows) {
  Recorder recorder;
  SectionContent* content = makeContent(recorder.views());
  state.insightsRange.set(domain::InsightsRange::thirtyDays);  // while Today shows
  // The new range is kept in the state without making a view, and it is first used when Insights
  // is selected below.
  EXPECT_EQ(recorder.names(), std::vector<std::string>{"today"});

  router.section.set(Section::insights);
  state.insightsRange.set(domain::InsightsRange::week);
  state.insightsRange.set(domain::InsightsRange::thirtyDays);
  // One view comes from selecting Insights with the stored thirtyDays and one from each of the two
  // range changes after it.
  EXPECT_EQ(recorder.names(),
            (std::vector<std::string>{"today", "insights.thirtyDays", "insights.week", "insights.thirtyDays"}));
  EXPECT_EQ(content->view(), recorder.made.back().view.data());
  EXPECT_EQ(recorder.alive(), 1);

  router.section.set(Section::blocks);
  state.insightsRange.set(domain::InsightsRange::week);
  EXPECT_EQ(recorder.names().back(), "blocks");
  // The five are today, three Insights views and blocks. A range change after leaving Insights
  // must not add a sixth.
  EXPECT_EQ(recorder.made.size(), 5u);
}

// The click handler changes the section while the button is still inside its own click. Deleting
// the old view at once would destroy the button during that call, so the old view has to outlive
// it and go afterwards.
TEST_F(SectionContentTest, AViewThatSelectsAnotherSectionFromItsOwnButtonIsNotDeletedUnderIt) {
  Recorder recorder;
  SectionViews views = recorder.views();
  // Replaces only the Today factory. It still goes through the recorder, so alive() sees this view
  // too.
  views.today = [&recorder](appcore::AppModel&, appcore::Router& router, MainWindowState&) {
    QWidget* view = recorder.make("today");
    auto* button = new QPushButton(QStringLiteral("Breathe"), view);
    QObject::connect(button, &QPushButton::clicked, view, [&router] { router.section.set(Section::breathe); });
    return view;
  };
  SectionContent* content = makeContent(std::move(views));
  content->view()->findChild<QPushButton*>()->click();
  EXPECT_EQ(content->section(), Section::breathe);
  EXPECT_EQ(recorder.alive(), 1);
  EXPECT_EQ(content->view()->objectName(), QStringLiteral("breathe"));
}

// Every section of the standard views shows its own view.
TEST_F(SectionContentTest, EveryStandardSectionShowsItsOwnView) {
  // The real factories are used here, and the type of each view is checked by a cast that gives
  // null for anything else, a placeholder included.
  SectionContent* content = makeContent(SectionViews::standard());
  for (const Section section : allSections) {
    router.section.set(section);
    QWidget* view = content->view();
    switch (section) {
      case Section::today: EXPECT_NE(dynamic_cast<TodayView*>(view), nullptr); break;
      case Section::blocks: EXPECT_NE(dynamic_cast<BlocksView*>(view), nullptr); break;
      case Section::lists: EXPECT_NE(dynamic_cast<ListsView*>(view), nullptr); break;
      case Section::breathe: EXPECT_NE(dynamic_cast<BreatheSectionView*>(view), nullptr); break;
      case Section::insights: EXPECT_NE(dynamic_cast<InsightsView*>(view), nullptr); break;
    }
  }
}

// A section without a view of its own shows a placeholder with its section's title.
std::vector<QString> placeholderTitles(SectionContent& content, appcore::Router& router) {
  // Selects each section in turn and collects the title it shows, checking the object name and the
  // title along the way. The content must have been made without factories, or the names will not
  // match.
  std::vector<QString> titles;
  for (const Section section : allSections) {
    router.section.set(section);
    // For Today this gives "section.today.placeholder".
    const QString name = QStringLiteral("section.%1.placeholder").arg(QString::fromUtf8(domain::rawValue(section)));
    auto* title = ts::descendant<design::RoleText>(*content.view());
    EXPECT_EQ(content.view()->objectName(), name);
    // A missing title becomes an empty string, so the comparison below reports it instead of the
    // test crashing on a null pointer.
    titles.push_back(title ? title->text() : QString());
    EXPECT_EQ(titles.back(), QString::fromStdString(sectionTitle(section)));
  }
  return titles;
}

TEST_F(SectionContentTest, TitlesAreTheCataloguesAndEachPlaceholderShowsItsOwn) {
  // An empty set of factories leaves each section without a view of its own, which is what brings
  // up the placeholders.
  SectionContent* content = makeContent(SectionViews{});
  EXPECT_EQ(placeholderTitles(*content, router),
            (std::vector<QString>{"Today", "Blocks", "Lists", "Breathe", "Insights"}));
}

// Run under VOSSA_LANGUAGE=de (below).
TEST_F(SectionContentTest, DISABLED_TitlesInGerman) {
  // The DISABLED_ prefix keeps GoogleTest from running this in an ordinary run, where the German
  // titles would not match.
  SectionContent* content = makeContent(SectionViews{});
  EXPECT_EQ(placeholderTitles(*content, router),
            (std::vector<QString>{"Heute", "Sperren", "Listen", "Atmen", "Einblicke"}));
}

TEST(SectionContentLanguage, TitlesAreTheCataloguesInGerman) {
  // The disabled test is named by a string the compiler cannot check, so a rename has to be made
  // here as well.
  EXPECT_TRUE(testsupport::passInLanguage("de", "SectionContentTest.DISABLED_TitlesInGerman"));
}

}  // namespace VOSSA_FILE
}  // namespace
