// Pictures for a person to look at, in the light and the dark appearance: every health issue's
// banner as the Today view shows it, and a plain sheet of what the Today content holds for the
// seeded sample data (review/today-*.png). Nothing is cut: every banner has the height its width
// asks for.
#include <VossaFeatures/Today/HealthIssues.h>
#include <VossaFeatures/Today/TodayContent.h>

#include "../support/SeededModel.h"

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Seed.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <ComponentTesting.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace ts = design::testing_support;
using featuretest::SeededModel;
using Tag = TodayContent::DayRow::Tag;

// A page on the window's background in one appearance, as wide as a Today column.
struct Page {
  // The ground is a child of the window and the column is the ground's layout, so whatever is
  // added to the column ends up owned by the window. The appearance is fixed here, which is why a
  // test makes one page for each.
  explicit Page(bool dark) : window(ts::host(dark)) {
    root = new design::VossaBackground(design::Palette::bg, window.get());
    column = new QVBoxLayout(root);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(10);
  }
  // Adds one wrapped line of text to the page. The colour is resolved against the ground because
  // the label has no parent until the last line, so it could not yet tell which appearance it is
  // in.
  void text(const std::string& text, design::MacTypeRole role, const design::VossaColor& color) {
    auto* label = new QLabel;
    design::PlainText::setLabel(label, QString::fromStdString(text));
    label->setWordWrap(true);
    design::vossaFont(label, role);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.resolve(root));
    label->setPalette(palette);
    column->addWidget(label);
  }
  // Lays the ground out at the given width before it is drawn. Heights read from the page's
  // widgets mean something only after this call.
  QImage picture(int width) {
    ts::lay(*root, width);
    return ts::picture(*root, 2);
  }

  // Owns everything on the page. The two pointers below, and those a test keeps to its banners,
  // are valid only as long as this window.
  std::unique_ptr<QWidget> window;
  design::VossaBackground* root;
  QVBoxLayout* column;
};

// The first three cases are ruled out one by one, so the pointer used in the switch is taken to be
// a mode without a check. A new kind of tag needs its own line above the switch, or that pointer
// would be null.
std::string tagText(const Tag& tag) {
  if (tag.as<Tag::NowCase>()) return Copy::Today::now();
  if (tag.as<Tag::Done>()) return Copy::Today::done();
  if (tag.as<Tag::EndedEarly>()) return Copy::Today::endedEarly();
  switch (tag.as<Tag::ModeCase>()->strictness) {
    case domain::Strictness::gentle: return Copy::Blocks::gentle();
    case domain::Strictness::firm: return Copy::Blocks::firm();
    case domain::Strictness::ultraHard: return Copy::Blocks::firmUltraHard();
  }
  // Reached only by a strictness outside the three above; it gives every path a value to return.
  return {};
}

// Turns the now case into one line. A case without a line of its own, such as the Focus filter or
// nothing this week, ends in the same "nothing running" text.
std::string nowText(const appcore::AppModel& model, const TodayContent::Now& now) {
  if (const auto* blocks = now.as<TodayContent::Now::Blocks>()) {
    const std::string until = copy::Format::time(blocks->until, model.env().locale(), model.env().calendar().timeZone());
    // Only the first running Block is named, so the case must hold at least one name. The time
    // left is counted from the model's clock, not the computer's, which keeps the picture the same
    // on every run.
    return blocks->names.front() + " · " + Copy::Today::until(until, copy::Format::remaining(blocks->until - model.now->wall));
  }
  if (const auto* next = now.as<TodayContent::Now::Next>()) return Copy::Today::next(next->name, model.relativePhrase(next->startsAt));
  if (now.as<TodayContent::Now::Focus>()) return Copy::Today::focus();
  if (now.as<TodayContent::Now::NoBlocks>()) return Copy::Today::noBlocksYet();
  return Copy::Today::nothingRunning();
}

TEST(TodayPictures, EveryHealthIssueBanner) {
  // Saving an image does not create its folder. mkpath also succeeds if the folder is already
  // there, and the path is relative to the directory the test runs in.
  ASSERT_TRUE(QDir().mkpath(QStringLiteral("review")));
  SeededModel seeded(appcore::Seed::running, "Europe/London", 10, 0);
  // The browser issue appears with one name and with three, since the length of the list changes
  // the sentence and so the height of its banner.
  const std::vector<HealthIssue> issues{HealthIssue::failure(), HealthIssue::accessibility(),
                                        HealthIssue::switchedOff(), HealthIssue::switchedOffWhileClosed(),
                                        HealthIssue::browsers({"Chrome"}), HealthIssue::browsers({"Chrome", "Brave", "Zen"}),
                                        HealthIssue::loginItem()};
  for (const bool dark : {false, true}) {
    Page page(dark);
    std::vector<design::NoticeBanner*> banners;
    for (const HealthIssue& issue : issues) {
      // The banner is handed to the page on the next line. The vector only remembers it, so it
      // must not be used after the page is gone.
      banners.push_back(new design::NoticeBanner(issue.banner(*seeded.model)));
      page.column->addWidget(banners.back());
    }
    // Must come before the height checks, because this is the call that gives the banners their
    // width and height.
    const QImage image = page.picture(640);
    for (const design::NoticeBanner* banner : banners)
      EXPECT_GE(banner->height(), banner->heightForWidth(banner->width())) << banner->value().text.toStdString();
    // save() reports failure only through its result, so without this check a missing picture
    // would go unnoticed.
    EXPECT_TRUE(image.save(dark ? "review/today-health-issues-dark.png" : "review/today-health-issues-light.png"));
  }
}

TEST(TodayPictures, WhatTheTodayContentHolds) {
  ASSERT_TRUE(QDir().mkpath(QStringLiteral("review")));
  using Role = design::MacTypeRole;
  const design::VossaColor& primary = design::Palette::textPrimary;
  const design::VossaColor& secondary = design::Palette::textSecondary;
  // The content is built once and used for both appearances, so the two sheets differ in colour
  // alone.
  SeededModel seeded(appcore::Seed::uncovered, "Europe/London", 10, 0);
  const TodayContent content(*seeded.model);
  for (const bool dark : {false, true}) {
    Page page(dark);
    page.text(content.greeting, Role::titleSerif, primary);
    page.text(content.date, Role::subheadline, secondary);
    page.text(nowText(*seeded.model, content.now), Role::headline, primary);
    page.text(Copy::Today::todaysBlocks(), Role::headline, primary);
    for (const TodayContent::DayRow& row : content.day)
      page.text(row.name + "    " + row.span + "    " + tagText(row.tag), Role::body, design::IdentityTones::color(row.tone));
    page.text(Copy::Today::screenTimeToday() + ": " + copy::Format::screenTime(content.screenTime), Role::headline, primary);
    page.text(content.screenTimeLine, Role::callout, secondary);
    // The bar has up to 20 strokes, and adding 0.5 before the cast rounds to the nearest whole: a
    // share of 1 gives 20 strokes, and 0.125 gives 2.5, which becomes 3. The cast needs a share
    // that is neither negative nor NaN.
    for (const TodayContent::AppRow& app : content.apps)
      page.text(app.name + "    " + copy::Format::screenTime(app.seconds) + "    " +
                    std::string(static_cast<std::size_t>(app.share * 20 + 0.5), '|'),
                Role::body, primary);
    if (auto notice = HealthIssue::uncoveredNotice(*seeded.model)) page.text(*notice, Role::callout, secondary);
    EXPECT_TRUE(page.picture(640).save(dark ? "review/today-content-dark.png" : "review/today-content-light.png"));
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
