/*
 * Checks values that are set on one widget and read by the widgets below it. A small tree of
 * probes counts the change events it receives, so a test can tell both what a widget reads and
 * whether it was told. The counts add up over a test, so they are reset between steps that are
 * judged separately.
 */
#include <VossaDesign/EnvironmentEntry.h>

#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

// Equality covers both fields, so a test that expects the default also notices a wrong name.
struct Scale {
  double factor = 1;
  std::string name;
  friend bool operator==(const Scale&, const Scale&) = default;
};

const EnvironmentEntry<Scale> testScale{"testScale", Scale{1, "veil"}};
const EnvironmentEntry<bool> testLocked{"testLocked", false};

// Counts the environment changes each widget hears.
class Probe : public QWidget {
 public:
  using QWidget::QWidget;
  int changes = 0;

 protected:
  // Counts first, then hands the event on, so QWidget's own handling still takes place.
  bool event(QEvent* e) override {
    if (e->type() == EnvironmentChangeEvent::eventType()) ++changes;
    return QWidget::event(e);
  }
};

// window > child > grandchild > greatGrandchild, and a second window beside it.
struct Tree {
  // Declaration order matters. Members are destroyed in reverse, so a child goes before its parent
  // and detaches itself; a parent destroyed first would try to delete children that are not on the
  // heap.
  Probe window;
  Probe child{&window};
  Probe grandchild{&child};
  Probe greatGrandchild{&grandchild};
  Probe otherWindow;

  // Keyed by name so that a failed comparison prints which widget heard too much or too little.
  std::map<std::string, int> changes() const {
    return {{"window", window.changes},
            {"child", child.changes},
            {"grandchild", grandchild.changes},
            {"greatGrandchild", greatGrandchild.changes},
            {"otherWindow", otherWindow.changes}};
  }
  void reset() {
    for (Probe* p : {&window, &child, &grandchild, &greatGrandchild, &otherWindow}) p->changes = 0;
  }
};

TEST(EnvironmentEntry, ReadsTheNearestSettingUpTheChainElseTheDefault) {
  Tree t;
  EXPECT_EQ(environmentEntry(&t.greatGrandchild, testScale), (Scale{1, "veil"}));
  // With no widget there is no chain to climb, so the default comes back.
  EXPECT_EQ(environmentEntry(nullptr, testScale), (Scale{1, "veil"}));

  setEnvironmentEntry(&t.window, testScale, Scale{1.5, "room"});
  EXPECT_EQ(environmentEntry(&t.greatGrandchild, testScale), (Scale{1.5, "room"}));
  EXPECT_EQ(environmentEntry(&t.otherWindow, testScale), (Scale{1, "veil"}));
  // Entries are apart: another entry set nowhere still reads its default.
  EXPECT_FALSE(environmentEntry(&t.greatGrandchild, testLocked));

  setEnvironmentEntry(&t.grandchild, testScale, Scale{0.8, "tab"});
  EXPECT_EQ(environmentEntry(&t.greatGrandchild, testScale), (Scale{0.8, "tab"}));
  // A setting works downwards: the child sits above the grandchild and still reads the window's
  // value.
  EXPECT_EQ(environmentEntry(&t.child, testScale), (Scale{1.5, "room"}));

  // Removal uncovers the next setting up the chain, here the window's 1.5, and not the default.
  removeEnvironmentEntry(&t.grandchild, testScale);
  EXPECT_EQ(environmentEntry(&t.greatGrandchild, testScale), (Scale{1.5, "room"}));

  // A null widget is left alone.
  setEnvironmentEntry(nullptr, testLocked, true);
  removeEnvironmentEntry(nullptr, testLocked);
  EXPECT_FALSE(environmentEntry(nullptr, testLocked));
}

TEST(EnvironmentEntry, NotifiesTheSubtreeOnceAndOnlyWhenWhatItReadsChanges) {
  Tree t;
  const std::map<std::string, int> none{
      {"window", 0}, {"child", 0}, {"grandchild", 0}, {"greatGrandchild", 0}, {"otherWindow", 0}};

  // The default is false, so true is a change for the whole first window. The setting widget hears
  // it too, and the other window stays at 0.
  setEnvironmentEntry(&t.window, testLocked, true);
  EXPECT_EQ(t.changes(), (std::map<std::string, int>{
                             {"window", 1}, {"child", 1}, {"grandchild", 1}, {"greatGrandchild", 1}, {"otherWindow", 0}}));

  t.reset();
  setEnvironmentEntry(&t.window, testLocked, true);  // the same value again
  setEnvironmentEntry(&t.child, testLocked, true);   // what the child reads already
  EXPECT_EQ(t.changes(), none);

  // False equals the default, yet it notifies: what counts is the value read before, which was the
  // inherited true.
  setEnvironmentEntry(&t.grandchild, testLocked, false);
  EXPECT_EQ(t.changes(), (std::map<std::string, int>{
                             {"window", 0}, {"child", 0}, {"grandchild", 1}, {"greatGrandchild", 1}, {"otherWindow", 0}}));

  // Removing a setting notifies when what the widget reads falls back to something else.
  t.reset();
  // What the grandchild reads goes from its own false back to the true set above it, so it and its
  // descendant hear one change each.
  removeEnvironmentEntry(&t.grandchild, testLocked);
  EXPECT_EQ(t.changes(), (std::map<std::string, int>{
                             {"window", 0}, {"child", 0}, {"grandchild", 1}, {"greatGrandchild", 1}, {"otherWindow", 0}}));
  EXPECT_TRUE(environmentEntry(&t.greatGrandchild, testLocked));
  t.reset();
  removeEnvironmentEntry(&t.child, testLocked);  // the window still sets true
  EXPECT_EQ(t.changes(), none);
}

}  // namespace VOSSA_FILE
}  // namespace
