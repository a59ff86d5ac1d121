// The safety check written to review/safety-check.png for a person to look at, 520 points wide in
// the light and the dark appearance: a Block with three lists (apps, websites only, a category)
// before the guard is set up, and a focus with nothing left to block once it is guarded, ticked.
// A last page shows the first at the system text scale 1.4. Run with VOSSA_LANGUAGE=de for German.

#include <VossaFeatures/SafetyCheckSheet.h>

#include <VossaAppCoreTestKit/AppModelKit.h>
#include <ComponentTesting.h>

#include <VossaDesign/Environment.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace testing_support = design::testing_support;
using appcore::modeltest::testBlock;
using appcore::modeltest::testList;

// Renders the sheet over prepared app models and saves the grabbed images for review. Each Sample
// sets the helper's state, has its model read that state, stores the lists in the model and builds
// a Block that refers to them by ID. The test makes two Samples and passes both to page() three
// times; each call builds new sheets over the same models, lays them out and returns one image.
// The Samples must outlive each call, since the sheets are built on their models.
struct Sample {
  appcore::modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;
  domain::Block block = testBlock({.name = "Evenings"});

  Sample(helper::HelperState state, std::vector<domain::AppList> lists) {
    kit.setup->setHelperState(state);
    appcore::AppEnvironment env = kit.environment();
    env.catalog = std::make_shared<appcore::FakeAppCatalog>(appcore::FakeAppCatalog::standard());
    model = kit.makeModel(std::move(env));
    model->checkHelper();
    std::vector<UUID> ids;
    // The IDs are taken before the next statement moves the lists into the model; read afterwards,
    // the moved-from vector could no longer be relied on to supply them.
    for (const auto& list : lists) ids.push_back(list.id);
    appcore::AppModelTestAccess::setLists(*model, std::move(lists));
    block = testBlock({.name = "Evenings", .lists = std::move(ids)});
  }
};

domain::AppRef app(const char* id, const char* name) { return domain::AppRef{domain::AppID(id), name}; }

QImage page(Sample& unguarded, Sample& guarded, bool dark, double textScale, bool onlyFirst) {
  auto root = testing_support::host(dark);
  design::setVossaSystemTextScale(root.get(), textScale);
  auto* row = new QHBoxLayout(root.get());
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(16);
  row->addWidget(new SafetyCheckSheet(*unguarded.model, SafetyCheckSheet::Subject::block(unguarded.block), [] {}, [] {},
                                      false),
                 0, Qt::AlignTop);
  // The guarded model holds no lists, so the focus's single new UUID matches nothing and the sheet
  // has nothing to block. The final true ticks the box from the start.
  if (!onlyFirst)
    row->addWidget(new SafetyCheckSheet(*guarded.model,
                                        SafetyCheckSheet::Subject::focus(domain::FocusSetup(
                                            domain::FocusSession::Duration::medium, {UUID()}, domain::Mode::firm, true, false)),
                                        [] {}, [] {}, true),
                   0, Qt::AlignTop);
  // Width comes first because the text wraps to it and the height follows from it. The event
  // rounds let posted layout work finish before heightForWidth(520) is asked.
  for (auto* sheet : testing_support::descendants<SafetyCheckSheet>(*root)) sheet->setFixedWidth(520);
  root->adjustSize();
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  for (auto* sheet : testing_support::descendants<SafetyCheckSheet>(*root)) sheet->setFixedHeight(sheet->heightForWidth(520));
  // Takes the larger of minimum and hint in each direction, so neither sheet is squeezed. Two
  // sheets need at least 16 + 520 + 16 + 520 + 16 = 1088 points across, one alone 552.
  root->resize(root->layout()->totalMinimumSize().expandedTo(root->sizeHint()));
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  return testing_support::picture(*root, 2);
}

TEST(SafetyCheckPictures, ABlockBeforeTheGuardAndAFocusAfterIt) {
  Sample unguarded(helper::HelperState::notRegistered,
                   {testList({.name = "Chat",
                              .apps = {app("com.tinyspeck.slackmacgap", "Slack"), app("com.hnc.Discord", "Discord"),
                                       app("net.whatsapp.WhatsApp", "WhatsApp")},
                              .websites = {"chat.example"}}),
                    testList({.name = "News sites", .websites = {"a.example", "b.example", "c.example"}}),
                    testList({.name = "Games", .categories = {domain::AppCategory::games()}})});
  Sample guarded(helper::HelperState::enabled, {});
  // The third page still passes the guarded Sample, but onlyFirst keeps its sheet out of the row.
  const std::vector<QImage> pages{page(unguarded, guarded, false, 1.0, false), page(unguarded, guarded, true, 1.0, false),
                                  page(unguarded, guarded, false, 1.4, true)};
  for (const QImage& p : pages) EXPECT_FALSE(p.isNull());
  EXPECT_TRUE(testing_support::saveReview(pages, QStringLiteral("safety-check.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
