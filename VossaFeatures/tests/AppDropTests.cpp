// Application drops and pastes: the drop state as the pointer moves between targets, the items a
// drop adds and in what order, what is refused or skipped, and what happens to lookups that
// outlive their target. Files to drop are real (desktop entries, a bundle, a document, a FIFO),
// read by the live catalogue; providers are the live ones over a drag's data, or fakes that answer
// when the test says.

#include <VossaFeatures/AppDropDelegate.h>
#include <VossaFeatures/AppDropState.h>
#include <VossaFeatures/AppDropTarget.h>
#include <VossaFeatures/ItemProvider.h>

#include "support/DropKit.h"

#include <Foundation/MainExecutor.h>
#include <Foundation/ManualExecutor.h>
#include <Foundation/UUID.h>
#include <Platform/FakeWorkspace.h>
#include <VossaAppCore/InstalledApp.h>
#include <VossaAppCore/SystemAppCatalog.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using drop_kit::DropFolder;
using drop_kit::FakeItemProvider;
using drop_kit::RecordingCatalog;
using Items = std::vector<std::shared_ptr<ItemProvider>>;
using Strings = std::vector<std::string>;

std::unique_ptr<QMimeData> urlData(const Strings& urls) {
  QList<QUrl> list;
  for (const auto& url : urls) list.push_back(url.starts_with('/') ? QUrl::fromLocalFile(QString::fromStdString(url))
                                                                   : QUrl(QString::fromStdString(url)));
  auto data = std::make_unique<QMimeData>();
  data->setUrls(list);
  return data;
}

// A live catalogue over the drop folder, the state of two targets and the applications added.
struct DropTest : ::testing::Test {
  // The order of these members matters: the live catalogue is built from the executor, the
  // workspace and the folder's path, and the recording one wraps the live one, so each must be
  // declared after what it uses.
  ManualExecutor executor;
  platform::FakeWorkspace workspace;
  DropFolder files;
  appcore::SystemAppCatalog live{workspace, executor, {.root = files.path(), .locale = std::nullopt}};
  RecordingCatalog catalog{live};
  AppDropState state;
  // The state tells targets apart by these keys, so they must differ.
  const UUID a, b;
  Strings added;
  // Delegates get only a weak handle to this token; the fixture holds the token itself, so it
  // lasts for the whole test.
  LifetimeToken owner;

  // Builds a new delegate on each call. Whatever must last from an entry to its exit lives in the
  // shared state under the key, so target(a) may enter with one delegate and exit with another.
  AppDropDelegate target(const UUID& key) {
    return AppDropDelegate{catalog, state, key, [this](const appcore::InstalledApp& app) { added.push_back(app.name); },
                           executor, owner.weak()};
  }
  std::optional<std::string> name() const { return state.name.get(); }
};

TEST_F(DropTest, TheStateFollowsThePointerAndLateLookupsWriteNothing) {
  const std::string one = files.entry("one.desktop", "One");
  const std::string notes = files.write("notes.txt", "a document");

  // An application: the target at once, its name once the lookup is done.
  target(a).dropEntered({{FakeItemProvider::file(one, executor)}});
  // The target is set inside dropEntered, while the name waits for work posted to the executor;
  // the two checks on either side of runUntilIdle depend on that split.
  EXPECT_EQ(state.target.get(), a);
  EXPECT_EQ(name(), std::nullopt);
  executor.runUntilIdle();
  EXPECT_EQ(name(), "One");

  // B's entry reported before A's exit: B keeps the state.
  target(b).dropEntered({{FakeItemProvider::file(notes, executor)}});
  EXPECT_EQ(name(), std::nullopt) << "entry clears the name";
  // A's late exit must not clear a state that now belongs to B. An exit counts only while its own
  // key is the current target.
  target(a).dropExited({});
  executor.runUntilIdle();
  EXPECT_EQ(state.target.get(), b);
  EXPECT_EQ(name(), std::nullopt) << "a document leaves the target highlighted with no name";

  // A lookup that finishes after its target lost the state: to another target, then to none.
  auto late = FakeItemProvider::held(one);
  // A held provider answers only at deliver(). Running the executor first lets the load begin, so
  // the answer arrives after B has taken the state and would show "One" on B if the lookup didn't
  // check its target again.
  target(a).dropEntered({{late}});
  executor.runUntilIdle();
  target(b).dropEntered({});
  ASSERT_TRUE(late->deliver());
  EXPECT_EQ(state.target.get(), b);
  EXPECT_EQ(name(), std::nullopt);

  // The same late answer with no target left: it must not bring back a name after the exit has
  // emptied the state.
  auto lost = FakeItemProvider::held(one);
  target(a).dropEntered({{lost}});
  executor.runUntilIdle();
  target(a).dropExited({});
  ASSERT_TRUE(lost->deliver());
  EXPECT_EQ(state.target.get(), std::nullopt);
  EXPECT_EQ(name(), std::nullopt);

  // Only the first item offering a file URL names the drag; an item without a URL names nothing.
  auto web = std::make_shared<FakeItemProvider>(QUrl("https://vossa.example/"), &executor, false);
  auto first = FakeItemProvider::file(one, executor), second = FakeItemProvider::file(notes, executor);
  target(a).dropEntered({{web, first, second}});
  executor.runUntilIdle();
  EXPECT_EQ(name(), "One");
  // Load counts can't be negative, so a sum of zero means that neither the web address nor the
  // second file was read.
  EXPECT_EQ(web->loads + second->loads, 0);
  // This entry also has to clear the "One" left by the entry before it, although it has no name to
  // put in its place.
  target(a).dropEntered({{std::make_shared<FakeItemProvider>(std::nullopt, &executor)}});
  executor.runUntilIdle();
  EXPECT_EQ(state.target.get(), a);
  EXPECT_EQ(name(), std::nullopt);
}

TEST_F(DropTest, ADropAndAPasteAddTheApplicationsInTheItemsOrder) {
  const std::string one = files.entry("one.desktop", "One");
  const std::string two = files.entry("two.desktop", "Two");
  const std::string chess = files.bundle("Chess", "com.example.Chess");
  const std::string notes = files.write("notes.txt", "a document");
  const std::string folder = files.path();
  // The name ends like a desktop entry's, so only the file's type can give it away. Opening a FIFO
  // to read would wait for a writer and hang the test.
  const std::string fifo = files.fifo("stuck.desktop");
  // The table expects 200 additions from these 250 items, so 50 are left out. All the paths are
  // equal, which also shows that duplicates are not merged.
  const Strings many(250, one);

  struct Case {
    const char* what;
    std::unique_ptr<QMimeData> data;
    // Tells whether the drop is taken, not whether it adds something: documents alone are accepted
    // and add nothing.
    bool accepted;
    Strings added;
  };
  Case cases[] = {
      {"entries, a document and a bundle", urlData({one, notes, two, chess}), true, {"One", "Two", "Chess"}},
      {"documents only", urlData({notes, folder, files.path() + "/missing.desktop"}), true, {}},
      {"a FIFO among them", urlData({fifo, two}), true, {"Two"}},
      {"250 items", urlData(many), true, Strings(200, "One")},
      {"a web address", urlData({"https://vossa.example/one.desktop"}), false, {}},
      {"another computer's file", urlData({"file://elsewhere" + one}), false, {}},
      {"plain text", nullptr, false, {}},
  };
  // Index 6 is the plain text row, so it must change if rows are inserted above. The text spells a
  // file URL, but the data carries no URL list and must be refused.
  cases[6].data = std::make_unique<QMimeData>();
  cases[6].data->setText(QUrl::fromLocalFile(QString::fromStdString(one)).toString());

  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DropInfo info{itemProviders(*c.data, executor)};
    auto drop = target(a);
    EXPECT_EQ(drop.validateDrop(info), c.accepted);

    added.clear();
    // Entering sets the target even for data that would be refused, so every row has a highlight
    // for performDrop to clear. The executor isn't run here, which leaves the entry's lookup
    // pending during the drop.
    drop.dropEntered(info);
    bool returned = false;
    int whileHighlighted = 0;
    // Checks the state at the moment of each addition: performDrop must have returned, and both
    // target and name must be empty. A name written back by the entry's pending lookup would be
    // counted here too.
    drop.add = [&](const appcore::InstalledApp& app) {
      added.push_back(app.name);
      if (!returned || state.target->has_value() || state.name->has_value()) ++whileHighlighted;
    };
    EXPECT_EQ(drop.performDrop(info), c.accepted);
    returned = true;
    EXPECT_EQ(state.target.get(), std::nullopt) << "the highlight goes at once";
    EXPECT_TRUE(added.empty()) << "nothing is added before the drop has answered";
    executor.runUntilIdle();
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(whileHighlighted, 0);

    added.clear();
    // A paste has no target and no highlight, but it shares the drop's rules: nothing is added
    // until the executor runs, and the same items are refused, skipped or cut off.
    readPastedApps(*c.data, catalog, [&](const appcore::InstalledApp& app) { added.push_back(app.name); }, executor,
                   owner.weak());
    EXPECT_TRUE(added.empty());
    executor.runUntilIdle();
    EXPECT_EQ(added, c.added) << "a paste adds what a drop adds";
  }
  // The record covers the drops and pastes of all the rows, so the FIFO must have been sorted out
  // before the catalogue was asked.
  for (const auto& asked : catalog.asked) EXPECT_NE(asked, fifo) << "a FIFO never reaches the catalogue";
}

TEST_F(DropTest, EachItemIsReadOnlyAfterThePreviousOneAndNothingOutlivesTheTarget) {
  const std::string one = files.entry("one.desktop", "One");
  const std::string two = files.entry("two.desktop", "Two");
  auto first = FakeItemProvider::held(one), second = FakeItemProvider::held(two);

  EXPECT_TRUE(target(a).performDrop({{first, second}}));
  executor.runUntilIdle();
  EXPECT_EQ(first->loads, 1);
  EXPECT_EQ(second->loads, 0) << "the second waits for the first";
  // The executor isn't run between these steps: delivering the first answer adds its application
  // and starts the second load within the same call.
  first->deliver();
  EXPECT_EQ(added, Strings{"One"});
  EXPECT_EQ(second->loads, 1);
  second->deliver();
  EXPECT_EQ(added, (Strings{"One", "Two"}));

  // A target widget whose lookups never answer, destroyed in the middle: nothing is left to run,
  // and the answers that come afterwards reach neither its state nor its action.
  auto widget = std::make_unique<QWidget>();
  auto widgetState = std::make_unique<AppDropState>();
  Strings widgetAdded;
  // The target belongs to the widget and ends with it, so this pointer must not be used after
  // widget.reset().
  auto* dropTarget = new AppDropTarget(widget.get(), catalog, *widgetState, a,
                                       [&](const appcore::InstalledApp& app) { widgetAdded.push_back(app.name); },
                                       executor);
  // These lookups are stopped at different stages: "third" is an entry's lookup in flight, and
  // "never" is a drop's first item with "second" queued behind it. "second" has already been
  // loaded once, so a chain that went on would raise its count to 2.
  auto never = FakeItemProvider::held(one), third = FakeItemProvider::held(one);
  dropTarget->delegate().dropEntered({{third}});
  EXPECT_TRUE(dropTarget->delegate().performDrop({{never, second}}));
  executor.runUntilIdle();
  // Entered without running the executor afterwards, so this lookup is still only posted when the
  // widget goes.
  auto fourth = FakeItemProvider::held(two);
  dropTarget->delegate().dropEntered({{fourth}});
  widget.reset();
  // The state goes after the widget that refers to it. From here on, an answer that still wrote to
  // it would touch freed memory.
  widgetState.reset();
  executor.runUntilIdle();
  EXPECT_EQ(executor.pendingPosts(), 0u);
  EXPECT_EQ(fourth->loads, 0) << "a lookup due after the widget ended never starts";
  EXPECT_TRUE(never->deliver());
  EXPECT_TRUE(third->deliver());
  executor.runUntilIdle();
  EXPECT_TRUE(widgetAdded.empty());
  EXPECT_EQ(second->loads, 1) << "only the first drop read it";
}

TEST_F(DropTest, TheTargetTurnsTheWidgetsDragEventsIntoDelegateCalls) {
  const std::string one = files.entry("one.desktop", "One");
  QWidget widget;
  new AppDropTarget(&widget, catalog, state, a, [this](const appcore::InstalledApp& app) { added.push_back(app.name); },
                    executor);
  // Qt sends drag events only to widgets that accept drops, so the target has to switch this on
  // for its widget.
  EXPECT_TRUE(widget.acceptDrops());

  // sendEvent delivers before it returns, so the accepted flag already holds the target's answer.
  auto send = [&](QEvent&& event) {
    QCoreApplication::sendEvent(&widget, &event);
    return event.isAccepted();
  };
  // Drag events only point to their data, so it must outlive each event sent below.
  const auto app = urlData({one});
  QMimeData text;
  text.setText(QStringLiteral("One"));
  const QPoint at(5, 5);
  const auto copy = Qt::CopyAction;

  EXPECT_FALSE(send(QDragEnterEvent(at, copy, &text, Qt::LeftButton, {})));
  EXPECT_EQ(state.target.get(), std::nullopt) << "a refused drag touches nothing";

  EXPECT_TRUE(send(QDragEnterEvent(at, copy, app.get(), Qt::LeftButton, {})));
  EXPECT_EQ(state.target.get(), a);
  executor.runUntilIdle();
  EXPECT_EQ(name(), "One");
  EXPECT_TRUE(send(QDragMoveEvent(at, copy, app.get(), Qt::LeftButton, {})));
  send(QDragLeaveEvent());
  EXPECT_EQ(state.target.get(), std::nullopt);

  // No executor run separates entry and drop, so the name lookup and the drop's reading are both
  // pending when the highlight is cleared.
  send(QDragEnterEvent(at, copy, app.get(), Qt::LeftButton, {}));
  EXPECT_TRUE(send(QDropEvent(at, copy, app.get(), Qt::LeftButton, {})));
  EXPECT_EQ(state.target.get(), std::nullopt);
  executor.runUntilIdle();
  EXPECT_EQ(added, Strings{"One"});
  EXPECT_EQ(state.target.get(), std::nullopt);
  EXPECT_EQ(name(), std::nullopt) << "the entry's lookup ran after the drop and wrote nothing";
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
