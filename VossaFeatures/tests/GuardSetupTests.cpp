// Setting up the guard on virtual time: where the flow starts, a whole scripted run with its polls,
// one request at a time, polling only while a sheet (or an answer in flight) holds the model, a
// failed installation, the pages by account, the still orb of a sheet that is not live, and the
// card's offer.

#include <VossaFeatures/GuardSetupSheet.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <VossaAppCoreTestKit/AppModelKit.h>
#include <ComponentTesting.h>

#include <DomainModel/RawValue.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/RoleText.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::FakeSystemSetup;
using appcore::SystemSettingsPane;
using helper::HelperState;
using Call = FakeSystemSetup::Call;
namespace Guard = copy::Copy::Guard;
namespace testing_support = design::testing_support;

// The tests drive the guard's flow, GuardSetupModel, against a fake system whose helper state and
// install answers they set by hand, on a clock moved with exec.advance(). GuardKit supplies the
// app model and counts reads of the helper's state, which is how a poll is seen; ShownSheet puts a
// sheet around a flow and counts its closes. A flow goes from explain, or from failed, through an
// install request to waiting, done or failed, and on waiting it reads the helper once a second
// until it is enabled. Expectations are mostly differences from a baseline, because the app model
// reads the helper's state too. The last tests cover the presenter, which follows the router's
// step, and the card.
QString qs(const std::string& text) { return QString::fromStdString(text); }

// An app model (not started) whose helper is in `state`, as the shell's first look found it, on
// an account that is an administrator's or not.
struct GuardKit {
  // Declared before the model so that it is destroyed after it: the model works with the kit's
  // fake system and its clock.
  appcore::modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;
  // The reads made while the kit was being built, taken off in checks().
  int readsBefore = 0;

  // The order matters: state and account are set before the model is made and looks at the helper,
  // and the baseline is taken last, so that this first look is not counted as a poll.
  explicit GuardKit(HelperState state = HelperState::notRegistered, bool admin = true) {
    kit.setup->setHelperState(state);
    kit.setup->setAdministrator(admin);
    model = kit.makeModel();
    model->checkHelper();
    readsBefore = kit.setup->helperStateReads;
  }
  FakeSystemSetup& setup() { return *kit.setup; }
  // The helper checks since the kit was made (each reads the helper's state once).
  int checks() const { return kit.setup->helperStateReads - readsBefore; }
  // Counts exact matches among all calls recorded by the fake, from the start and not from the
  // baseline that checks() uses.
  int count(const Call& call) const {
    return static_cast<int>(std::count(kit.setup->calls.begin(), kit.setup->calls.end(), call));
  }
  // Each call makes a separate flow on the same app model. Without a step, the helper's state
  // decides where it starts.
  std::shared_ptr<GuardSetupModel> flow(std::optional<GuardSetupStep> step = std::nullopt) {
    return GuardSetupModel::make(*model, step, GuardSetupModel::livePollInterval);
  }
};

// A sheet in a shown (offscreen) window; `closes` counts its close action.
struct ShownSheet {
  // Initialised before the constructor's body runs, because the sheet is created there as the
  // window's child. The sheet goes when the window does, so leaving a ShownSheet's scope destroys
  // both.
  std::unique_ptr<QWidget> window = testing_support::host();
  GuardSetupSheet* sheet;
  int closes = 0;

  ShownSheet(std::shared_ptr<GuardSetupModel> setup, bool live) {
    // The flow is moved into the sheet, so a caller that moves its own pointer in keeps no hold on
    // it. The close action keeps the address of this object, which therefore must not be copied or
    // moved while the sheet lives.
    sheet = new GuardSetupSheet(std::move(setup), [this] { ++closes; }, live, window.get());
    auto* column = new QVBoxLayout(window.get());
    column->addWidget(sheet);
    sheet->show();
    QApplication::processEvents();
  }
};

// Gathers RoleText widgets alone; tests that check a button ask the button itself.
std::vector<QString> texts(const QWidget& root) {
  std::vector<QString> out;
  for (auto* t : testing_support::descendants<design::RoleText>(root)) out.push_back(t->text());
  return out;
}
// Matches one whole text, not a part of it.
bool shows(const QWidget& root, const std::string& text) {
  const auto all = texts(root);
  return std::find(all.begin(), all.end(), qs(text)) != all.end();
}

// ---- Where the flow starts ----

TEST(GuardSetupModel, WithoutAStepItStartsFromTheHelperAndALiveSheetOnWaitingPollsAfterOneInterval) {
  struct Case {
    HelperState helper;
    GuardSetupStep step;
  };
  // The mapping under test: an enabled helper needs nothing more, one that requires approval is
  // waited for, and one not registered starts with the explanation.
  for (const Case& c : {Case{HelperState::enabled, GuardSetupStep::done},
                        Case{HelperState::requiresApproval, GuardSetupStep::waiting},
                        Case{HelperState::notRegistered, GuardSetupStep::explain}}) {
    SCOPED_TRACE(std::string(domain::rawValue(c.step)));
    GuardKit k(c.helper);
    auto setup = k.flow();
    EXPECT_EQ(*setup->step, c.step);
    EXPECT_FALSE(setup->isPolling());  // making it starts nothing
    EXPECT_FALSE(*setup->isWorking);
    // A step given wins over the helper's state.
    EXPECT_EQ(*k.flow(GuardSetupStep::failed)->step, GuardSetupStep::failed);

    ShownSheet shown(setup, true);
    // Stops just short of the interval: showing the sheet does not poll at once. The remaining
    // 0.01 seconds complete the first second and bring the first poll, on waiting alone.
    k.kit.exec.advance(0.99);
    EXPECT_EQ(k.checks(), 0);
    k.kit.exec.advance(0.01);
    EXPECT_EQ(k.checks(), c.step == GuardSetupStep::waiting ? 1 : 0);
  }
}

// ---- A whole run ----

TEST(GuardSetupModel, ApprovalPendingWaitsThenPollsEverySecondUntilTheHelperIsEnabled) {
  GuardKit k;
  auto setup = k.flow();
  k.setup().approvesHelperOnInstall = false;
  // The fake answers at once here, so the request is already over when the next line runs and
  // isWorking is false again.
  setup->setUp();
  EXPECT_EQ(*setup->step, GuardSetupStep::waiting);
  EXPECT_FALSE(*setup->isWorking);
  // No sheet exists in this test; the answer starts the polls by itself, and the test's pointer
  // keeps the flow alive.
  EXPECT_TRUE(setup->isPolling());
  EXPECT_EQ(k.count(Call::installHelper()), 1);
  // The app model opened the login items, once; the flow itself opens nothing.
  EXPECT_EQ(k.count(Call::open(SystemSettingsPane::loginItems)), 1);
  // A new baseline, since the app model has read the helper once more after installing.
  const int readsAfterSetUp = k.checks();

  struct Poll {
    HelperState found;
    GuardSetupStep step;
  };
  int second = 0;
  // A helper found not registered while waiting does not send the flow back to explain, and the
  // same answer twice changes nothing; enabled alone ends the wait.
  for (const Poll& p : {Poll{HelperState::notRegistered, GuardSetupStep::waiting},
                        Poll{HelperState::requiresApproval, GuardSetupStep::waiting},
                        Poll{HelperState::requiresApproval, GuardSetupStep::waiting},
                        Poll{HelperState::enabled, GuardSetupStep::done}}) {
    ++second;
    SCOPED_TRACE(second);
    // Set before the clock moves, so that the poll in this second finds it.
    k.setup().setHelperState(p.found);
    k.kit.exec.advance(1);
    EXPECT_EQ(*setup->step, p.step);
    // One read a second: after the third second the difference is 3, after the fourth it is 4.
    EXPECT_EQ(k.checks() - readsAfterSetUp, second);
  }
  EXPECT_FALSE(setup->isPolling());
  // Twenty more seconds add no read, so the count stays at the four polls that were needed.
  k.kit.exec.advance(20);
  EXPECT_EQ(k.checks() - readsAfterSetUp, 4);
  EXPECT_EQ(k.count(Call::open(SystemSettingsPane::loginItems)), 1);
}

TEST(GuardSetupModel, OneRequestAtATimeAndOnlyFromExplainOrFailed) {
  GuardKit k;
  auto setup = k.flow();
  ShownSheet shown(setup, false);
  // The install request stays open until answerHeldInstall(), which gives the test time to look at
  // the flow while it works.
  k.setup().holdsHelperInstall = true;
  int changes = 0;
  Connection counting = setup->changed.connect([&] { ++changes; });

  // The first request comes from the button and the second straight from the flow. The second has
  // to be refused by the flow itself, as the disabled button does not stand in its way.
  shown.sheet->page()->defaultButton()->trigger();
  setup->setUp();
  EXPECT_EQ(k.count(Call::installHelper()), 1);
  EXPECT_TRUE(*setup->isWorking);
  // One change for the request that was taken; the refused one announces nothing.
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(shown.sheet->page()->defaultButton()->isEnabled());

  // The answer arrives within this call, and the sheet's page has followed the step by the time it
  // returns.
  k.setup().answerHeldInstall();
  EXPECT_FALSE(*setup->isWorking);
  EXPECT_EQ(*setup->step, GuardSetupStep::waiting);
  EXPECT_EQ(shown.sheet->pageStep(), GuardSetupStep::waiting);

  // Waiting and done ask nothing.
  setup->setUp();
  auto done = k.flow(GuardSetupStep::done);
  done->setUp();
  EXPECT_EQ(k.count(Call::installHelper()), 1);
  EXPECT_FALSE(*done->isWorking);

  // Failed tries again, and may fail again.
  k.setup().holdsHelperInstall = false;
  // The first request left its mark on the helper, so it is put back before the retries.
  k.setup().setHelperState(HelperState::notRegistered);
  k.setup().helperInstallFails = true;
  // A separate flow that begins on failed; the first one stays on waiting.
  auto failed = k.flow(GuardSetupStep::failed);
  failed->setUp();
  EXPECT_EQ(*failed->step, GuardSetupStep::failed);
  k.setup().helperInstallFails = false;
  // With approval given during the install, the flow ends on done and has nothing to wait for.
  k.setup().approvesHelperOnInstall = true;
  failed->setUp();
  EXPECT_EQ(*failed->step, GuardSetupStep::done);
  // One request from the first flow and two from the failed one, the failure and the success. The
  // calls on waiting and on done added none.
  EXPECT_EQ(k.count(Call::installHelper()), 3);
}

// ---- Polling only while someone holds the flow ----

TEST(GuardSetupModel, HidingTheSheetOrNotNowStopsPolling) {
  GuardKit k(HelperState::requiresApproval);
  auto setup = k.flow();
  ShownSheet shown(setup, true);
  // Showing a live sheet on waiting starts the polls, without a request having been made.
  EXPECT_TRUE(setup->isPolling());
  k.kit.exec.advance(1);
  EXPECT_EQ(k.checks(), 1);
  shown.sheet->hide();
  EXPECT_FALSE(setup->isPolling());
  k.kit.exec.advance(10);
  // none
  EXPECT_EQ(k.checks(), 1);

  // Shown again it polls again; Not Now closes, and the presenter's hiding stops the polls.
  shown.sheet->show();
  EXPECT_TRUE(setup->isPolling());
  shown.sheet->page()->cancelButton()->trigger();
  // The button reports the wish to close and no more; the sheet is hidden by its presenter, which
  // the test plays on the next line.
  EXPECT_EQ(shown.closes, 1);
  shown.sheet->hide();
  k.kit.exec.advance(10);
  // Still the one poll from before: the second showing ended before its first interval was over.
  EXPECT_EQ(k.checks(), 1);
  // Stopping the polls leaves the step alone, so a sheet shown later takes up the wait again.
  EXPECT_EQ(*setup->step, GuardSetupStep::waiting);
}

TEST(GuardSetupModel, AnAnswerAfterTheSheetWentAwayMovesTheStepAndPollsOnlyWhileTheFlowIsHeld) {
  // Held by the test as well: the answer still starts the polls.
  {
    GuardKit k;
    k.setup().holdsHelperInstall = true;
    // This pointer outlives the sheet in the inner scope and is the second holder that this half
    // of the test is about.
    auto setup = k.flow();
    {
      // The sheet and its window are destroyed at the end of this scope, while the request is
      // still unanswered.
      ShownSheet shown(setup, true);
      shown.sheet->page()->defaultButton()->trigger();
    }
    k.setup().answerHeldInstall();
    EXPECT_EQ(*setup->step, GuardSetupStep::waiting);
    // The polls follow from the answer and the flow being held, not from a sheet being on show.
    EXPECT_TRUE(setup->isPolling());
    k.kit.exec.advance(1);
    EXPECT_EQ(k.checks() - 1, 1);  // the app model's own look after installing, then one poll
  }
  // Held by nothing but the answer: once answered, the flow and its polls are gone.
  {
    GuardKit k;
    k.setup().holdsHelperInstall = true;
    // Watches the flow without keeping it alive.
    std::weak_ptr<GuardSetupModel> watched;
    {
      auto setup = k.flow();
      watched = setup;
      // Moved, not copied, so that the sheet is the only holder besides the request it is about to
      // make.
      ShownSheet shown(std::move(setup), true);
      shown.sheet->page()->defaultButton()->trigger();
    }
    EXPECT_FALSE(watched.expired());  // the request in flight holds it
    // Taken before the answer, unlike in the first half, so the app model's own read falls inside
    // the difference.
    const int before = k.checks();
    k.setup().answerHeldInstall();
    // The answer was the last holder, and the flow is gone as soon as it has been delivered.
    EXPECT_TRUE(watched.expired());
    // The login items are opened all the same, because that is the app model's work and does not
    // depend on the flow.
    EXPECT_EQ(k.count(Call::open(SystemSettingsPane::loginItems)), 1);
    k.kit.exec.advance(30);
    EXPECT_EQ(k.checks() - before, 1);  // only the app model's own look after installing
  }
}

// ---- Bad input ----

TEST(GuardSetupModel, AStepReadFromOutsideIsOneOfTheFourNamesOrNothing) {
  EXPECT_EQ(domain::fromRawValue<GuardSetupStep>("explain"), GuardSetupStep::explain);
  EXPECT_EQ(domain::fromRawValue<GuardSetupStep>("waiting"), GuardSetupStep::waiting);
  EXPECT_EQ(domain::fromRawValue<GuardSetupStep>("done"), GuardSetupStep::done);
  EXPECT_EQ(domain::fromRawValue<GuardSetupStep>("failed"), GuardSetupStep::failed);
  // The match is exact: another case, a trailing space or line break, a number and an empty string
  // each give nothing rather than a nearby step.
  for (const char* raw : {"", "Explain", "waiting ", "approved", "done\n", "0"}) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(domain::fromRawValue<GuardSetupStep>(raw), std::nullopt);
  }
}

TEST(GuardSetupSheet, AFailedInstallShowsTheFailedPageAndClosingItLeavesTheSheetBelowAsItWas) {
  GuardKit k;
  k.setup().helperInstallFails = true;
  auto window = testing_support::host();
  // The sheet below: a safety check with its box ticked.
  auto below = std::make_unique<QWidget>();
  auto* box = new QCheckBox(QStringLiteral("I’ve checked my list"), below.get());
  box->setChecked(true);
  int belowDismissed = 0, guardDismissed = 0, closes = 0;
  // The presentation takes over the content released here. `box` stays usable for the checks at
  // the end because this sheet is not dismissed.
  auto* belowSheet = new SheetPresentation(below.release(), window.get(), 520, std::nullopt, [&] { ++belowDismissed; });
  belowSheet->present();

  // Declared ahead of the close action, which captures it by reference: the content has to exist
  // before the presentation around it. The pointer is set before anything can press a button.
  SheetPresentation* guardSheet = nullptr;
  auto* sheet = new GuardSetupSheet(k.flow(), [&] {
    ++closes;
    guardSheet->dismiss();
  }, true);
  // Stacked on the sheet below, so that a close reaching one sheet too far would show in
  // `belowDismissed`.
  guardSheet = new SheetPresentation(sheet, belowSheet, 520, std::nullopt, [&] { ++guardDismissed; });
  guardSheet->present();
  QApplication::processEvents();
  // The height with the explain page, kept to compare with the failed page.
  const int explainHeight = guardSheet->height();

  sheet->page()->defaultButton()->trigger();
  QApplication::processEvents();
  EXPECT_EQ(*sheet->setup().step, GuardSetupStep::failed);
  EXPECT_EQ(sheet->pageStep(), GuardSetupStep::failed);
  EXPECT_EQ(sheet->page()->cancelButton(), nullptr);
  EXPECT_EQ(testing_support::descendants<QAbstractButton>(*sheet->page()).size(), 1);
  EXPECT_EQ(sheet->page()->title()->text(), qs(Guard::failedTitle()));
  // The dialog follows its shorter page.
  EXPECT_LT(guardSheet->height(), explainHeight);
  // The dialog's height is exactly what the new page asks for at 520 points, with nothing left
  // over from the longer page.
  EXPECT_EQ(guardSheet->height(), sheet->heightForWidth(520));

  // On the failed page the default button closes instead of asking again; a new try needs another
  // call to setUp().
  sheet->page()->defaultButton()->trigger();  // Return
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(guardDismissed, 1);
  EXPECT_EQ(belowDismissed, 0);
  EXPECT_FALSE(belowSheet->dismissed());
  EXPECT_TRUE(box->isChecked());
  EXPECT_NE(*sheet->setup().step, GuardSetupStep::done);
}

// ---- The pages ----

TEST(GuardSetupSheet, PagesByAccount) {
  for (bool admin : {true, false}) {
    SCOPED_TRACE(admin ? "administrator" : "standard account");
    GuardKit k(HelperState::notRegistered, admin);

    // The sheets here are not live, so no poll changes a page while it is being read.
    ShownSheet explain(k.flow(GuardSetupStep::explain), false);
    const SheetScaffold& page = *explain.sheet->page();
    EXPECT_EQ(page.title()->text(), qs(Guard::explainTitle()));
    EXPECT_EQ(page.subtitle()->text(), qs(Guard::explainIntro(admin)));
    std::vector<GuardSetupSheet::Row> rows;
    for (GuardRow* row : testing_support::descendants<GuardRow>(page))
      rows.push_back({row->symbol(), row->text()->text().toStdString()});
    // Both accounts get four rows but not the same ones. A standard account starts with the
    // password row and has no row about switching off; an administrator starts with the bin and
    // has no password row. The order is part of the check.
    const std::vector<GuardSetupSheet::Row> expected =
        admin ? std::vector<GuardSetupSheet::Row>{{"trash.slash", Guard::explainBin()},
                                                  {"arrow.clockwise", Guard::explainRelaunch()},
                                                  {"switch.2", Guard::explainStillSwitchable()},
                                                  {"clock", Guard::explainNothingElse()}}
              : std::vector<GuardSetupSheet::Row>{{"lock", Guard::explainPassword()},
                                                  {"arrow.clockwise", Guard::explainRelaunch()},
                                                  {"trash.slash", Guard::explainBin()},
                                                  {"clock", Guard::explainNothingElse()}};
    // Asserted, since the loop below indexes both lists with the same number.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Symbols are C strings, so their characters are compared and not their addresses.
      EXPECT_STREQ(rows[i].symbol, expected[i].symbol) << i;
      EXPECT_EQ(rows[i].text, expected[i].text) << i;
    }
    EXPECT_TRUE(shows(page, Guard::explainNext()));
    EXPECT_EQ(page.cancelButton()->label(), qs(Guard::notNow()));
    EXPECT_EQ(page.defaultButton()->text(), qs(Guard::continueSetup()));
    EXPECT_EQ(page.defaultButton()->objectName(), "guardSetup.explain.continue");
    EXPECT_EQ(page.cancelButton()->accessibleName(), qs(Guard::notNow()));

    ShownSheet waiting(k.flow(GuardSetupStep::waiting), false);
    EXPECT_EQ(waiting.sheet->page()->title()->text(), qs(Guard::waitingTitle()));
    EXPECT_EQ(waiting.sheet->page()->subtitle()->text(), qs(Guard::waitingDetail()));
    EXPECT_TRUE(shows(*waiting.sheet, Guard::waitingStatus()));
    // The note about not being an administrator belongs to the standard account alone, so its
    // presence is the opposite of `admin`.
    EXPECT_EQ(shows(*waiting.sheet, Guard::notAdmin()), !admin);
    EXPECT_EQ(waiting.sheet->page()->cancelButton()->label(), qs(Guard::notNow()));
    waiting.sheet->page()->defaultButton()->trigger();  // Open Login Items
    // The kit is new for each account and a flow given the waiting step opens nothing by itself,
    // so this one call comes from the button.
    EXPECT_EQ(k.count(Call::open(SystemSettingsPane::loginItems)), 1);
    EXPECT_EQ(*waiting.sheet->setup().step, GuardSetupStep::waiting);
    EXPECT_EQ(waiting.closes, 0);

    // The two last pages share a shape, one button that closes and no Cancel, and differ in what
    // stands above it.
    for (GuardSetupStep step : {GuardSetupStep::done, GuardSetupStep::failed}) {
      SCOPED_TRACE(std::string(domain::rawValue(step)));
      ShownSheet last(k.flow(step), false);
      const SheetScaffold& p = *last.sheet->page();
      EXPECT_EQ(p.cancelButton(), nullptr);
      EXPECT_EQ(testing_support::descendants<QAbstractButton>(p).size(), 1);
      if (step == GuardSetupStep::done) {
        EXPECT_EQ(p.title()->text(), qs(Guard::doneTitle()));
        EXPECT_EQ(p.subtitle()->text(), qs(Guard::doneDetail(admin)));
        const auto doneRows = testing_support::descendants<GuardRow>(p);
        // Asserted before the row is indexed.
        ASSERT_EQ(doneRows.size(), 1);
        EXPECT_STREQ(doneRows[0]->symbol(), "checkmark.shield");
        EXPECT_EQ(doneRows[0]->text()->text(), qs(Guard::doneLimit(admin)));
        EXPECT_EQ(p.defaultButton()->text(), qs(Guard::done()));
      } else {
        EXPECT_EQ(p.subtitle()->text(), qs(Guard::failedDetail()));
        // The failed page has its texts and its button, with no content between them.
        EXPECT_EQ(p.content(), nullptr);
        EXPECT_EQ(p.defaultButton()->text(), qs(copy::Copy::Sheets::close()));
      }
      for (QAbstractButton* button : testing_support::descendants<QAbstractButton>(p)) {
        EXPECT_FALSE(button->objectName().isEmpty());
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
      }
      // Return runs the only button, which closes.
      QApplication::setActiveWindow(last.window.get());
      // A key press goes to the widget with the focus, so the button gets it before Return is
      // sent.
      p.defaultButton()->setFocus();
      testing_support::pressKey(*last.window, Qt::Key_Return, QStringLiteral("\r"));
      EXPECT_EQ(last.closes, 1);
    }
  }
}

TEST(GuardSetupSheet, TheWaitingOrbBreathesOnlyWhileLiveAndShown) {
  GuardKit k(HelperState::requiresApproval);

  // The orb is there on a sheet that is not live, but it rests. Three seconds later it has neither
  // moved nor led to a poll.
  ShownSheet still(k.flow(), false);
  ASSERT_NE(still.sheet->orb(), nullptr);
  EXPECT_FALSE(still.sheet->isAnimatingOrb());
  EXPECT_FALSE(still.sheet->setup().isPolling());
  k.kit.exec.advance(3);
  EXPECT_EQ(still.sheet->orb()->pose(), design::OrbPose::rest);
  EXPECT_EQ(k.checks(), 0);

  // A second flow on the same kit, also on waiting. The still sheet stays open beside it, so
  // liveness is what tells the two apart.
  ShownSheet live(k.flow(), true);
  EXPECT_TRUE(live.sheet->isAnimatingOrb());
  // Kept as a copy, to compare with the pose two seconds later.
  const design::OrbPose before = live.sheet->orb()->pose();
  k.kit.exec.advance(2);
  EXPECT_NE(live.sheet->orb()->pose(), before);
  // Its frames are the idle breath's, whose clock no 30 Hz timer drives.
  for (const auto& t : k.kit.exec.armedTimers()) EXPECT_NE(t.interval, 1.0 / 30);
  live.sheet->hide();
  EXPECT_FALSE(live.sheet->isAnimatingOrb());
  // Hiding puts the orb back to its resting pose instead of leaving it halfway through a breath.
  EXPECT_EQ(live.sheet->orb()->pose(), design::OrbPose::rest);
}

// Not being live keeps the showing of a sheet from starting polls; it does not hold back those
// that follow an install request.
TEST(GuardSetupSheet, ANotLiveSheetPollsOnlyAfterAContinueReachesWaiting) {
  GuardKit k;
  ShownSheet shown(k.flow(), false);
  k.kit.exec.advance(3);
  EXPECT_EQ(k.checks(), 0);
  shown.sheet->page()->defaultButton()->trigger();
  EXPECT_EQ(shown.sheet->pageStep(), GuardSetupStep::waiting);
  // Taken after the request, so that the app model's own read is left out and the next second
  // shows one poll.
  const int afterSetUp = k.checks();
  k.kit.exec.advance(1);
  EXPECT_EQ(k.checks() - afterSetUp, 1);
}

// ---- Shown while the router asks for it ----

TEST(GuardSetupPresenter, TheRoutersStepPresentsTheSheetAndClosingItClearsTheStep) {
  GuardKit k(HelperState::requiresApproval);
  // Presenter and test share this router: the test sets the step here and reads back what closing
  // the sheet did to it.
  appcore::modeltest::RecordingRouter router;
  auto window = testing_support::host();
  auto* presenter = new GuardSetupPresenter(*window, *k.model, router);
  EXPECT_EQ(presenter->sheet(), nullptr);

  // The presenter reacts within this call; no events need to be processed before the sheet is
  // there.
  router.guardSetup.set(GuardSetupStep::explain);
  ASSERT_NE(presenter->sheet(), nullptr);
  auto* sheet = dynamic_cast<GuardSetupSheet*>(presenter->sheet()->content());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->pageStep(), GuardSetupStep::explain);  // the router's step, not the helper's
  EXPECT_TRUE(sheet->isLive());
  EXPECT_EQ(sheet->setup().pollInterval(), 1.0);
  EXPECT_EQ(presenter->sheet()->width(), 520);

  // Not Now clears the step and the sheet goes.
  sheet->page()->cancelButton()->trigger();
  // Closing goes through the router: its step is cleared, and the presenter has no sheet once that
  // has happened.
  EXPECT_EQ(router.guardSetup.get(), std::nullopt);
  EXPECT_EQ(presenter->sheet(), nullptr);

  // A new step brings a new sheet (on waiting it polls); clearing the step from outside dismisses it.
  router.guardSetup.set(GuardSetupStep::waiting);
  ASSERT_NE(presenter->sheet(), nullptr);
  auto* waiting = dynamic_cast<GuardSetupSheet*>(presenter->sheet()->content());
  ASSERT_NE(waiting, nullptr);
  EXPECT_TRUE(waiting->setup().isPolling());
  router.guardSetup.set(std::nullopt);
  EXPECT_EQ(presenter->sheet(), nullptr);
  // Taken after the dismissal; five more seconds add nothing, so the polls ended with the sheet.
  const int checks = k.checks();
  k.kit.exec.advance(5);
  EXPECT_EQ(k.checks(), checks);
}

// ---- The card ----

TEST(GuardCard, WordedByAccountReadAsOneElementAndItsButtonSetsUp) {
  for (bool admin : {true, false}) {
    int setUps = 0;
    auto window = testing_support::host();
    auto* card = new GuardCard(admin, [&] { ++setUps; }, window.get());
    // Laid out at a fixed width, which the last check of this test calculates with.
    testing_support::lay(*card, 480);
    EXPECT_TRUE(shows(*card, Guard::cardTitle()));
    EXPECT_TRUE(shows(*card, Guard::cardBody(admin)));
    const auto element = design::accessibleElement(card->texts());
    ASSERT_TRUE(element.has_value());
    // The texts are combined into one element for a screen reader. The button is checked apart
    // from them, with its own label and identifier.
    EXPECT_EQ(element->children, design::AccessibleElement::Children::combine);
    EXPECT_TRUE(element->traits.isStaticText);
    EXPECT_EQ(card->button()->label(), qs(Guard::setItUp()));
    EXPECT_EQ(card->button()->controlSize(), design::BorderedButton::ControlSize::small);
    EXPECT_FALSE(card->button()->objectName().isEmpty());
    card->button()->click();
    EXPECT_EQ(setUps, 1);
    // The texts take the width the symbol and the button leave.
    EXPECT_GT(card->texts()->width(), 480 - 2 * GuardCard::padding - GuardCard::symbolSide - card->button()->width() - 2 * GuardCard::spacing - 2);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
