// The two alerts as the user meets them: their texts, buttons and box, and the answer the offer
// gives for each button with the box ticked or not.

#include "MoveToApplications.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

struct SeenAlert {
  std::string text, informativeText, box;
  std::vector<std::string> buttons;
};

// Reads the first modal alert that opens while it lives, then lets `answer` act on it.
class AlertAnswerer {
 public:
  // The modal alert holds the test's own line of code until it is answered, so the answer has to
  // come from a timer that is already running when the alert opens. The timer lives in the
  // answerer, and polling ends with it.
  explicit AlertAnswerer(std::function<void(QMessageBox&)> answer) : answer_(std::move(answer)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Ticks before the box is visible are skipped, and once `seen` is set every later tick
      // returns here, so `answer` runs once per answerer.
      if (!alert || !alert->isVisible() || seen) return;
      // Everything is read before `answer_` acts, because the answer may tick the box or close the
      // alert. An alert without a check box gives "" for `box`.
      seen = SeenAlert{alert->text().toStdString(),
                       alert->informativeText().toStdString(),
                       alert->checkBox() ? alert->checkBox()->text().toStdString() : "",
                       {}};
      for (auto* button : alert->buttons()) seen->buttons.push_back(button->text().toStdString());
      answer_(*alert);
    });
    timer_.start();
  }
  // Stays empty when no message box came up, which is why the tests assert it before they read its
  // fields.
  std::optional<SeenAlert> seen;

 private:
  std::function<void(QMessageBox&)> answer_;
  QTimer timer_;
};

// The text must match exactly; the first match wins, and nullptr means that no button carries it.
QAbstractButton* buttonNamed(QMessageBox& alert, const std::string& text) {
  for (auto* button : alert.buttons())
    if (button->text().toStdString() == text) return button;
  return nullptr;
}

TEST(MoveAlertsTests, TheOfferShowsItsTextsAndAnswersWithTheButtonAndTheBox) {
  struct Case {
    std::string button;
    bool tick;
  };
  // All four pairs of button and box, since the two answers are independent: "Not Now" with the
  // box ticked must give `move` false and `dontAskAgain` true.
  for (const Case& c : {Case{"Move to Applications", false}, Case{"Move to Applications", true}, Case{"Not Now", true},
                        Case{"Not Now", false}}) {
    SCOPED_TRACE(c.button + (c.tick ? " ticked" : ""));
    // The box is ticked first because the click ends the alert.
    AlertAnswerer answerer([&c](QMessageBox& alert) {
      if (c.tick) alert.checkBox()->setChecked(true);
      buttonNamed(alert, c.button)->click();
    });
    const MoveOfferAnswer answer = makeQtMoveAlerts()->offer();
    ASSERT_TRUE(answerer.seen);
    EXPECT_EQ(answerer.seen->text, "Move Vossa to Applications?");
    EXPECT_EQ(answerer.seen->informativeText,
              "Vossa lives in your panel and starts when you log in, so it belongs in an Applications folder. It opens "
              "again from there.");
    EXPECT_EQ(answerer.seen->buttons, (std::vector<std::string>{"Move to Applications", "Not Now"}));
    EXPECT_EQ(answerer.seen->box, "Don’t ask again");
    EXPECT_EQ(answer.move, c.button == "Move to Applications");
    EXPECT_EQ(answer.dontAskAgain, c.tick);
  }
}

TEST(MoveAlertsTests, TheManualMoveAlertTellsTheUserToDragTheApplication) {
  // Clicking through defaultButton() also checks that the alert has a default button, the one
  // Return would press.
  AlertAnswerer answerer([](QMessageBox& alert) { alert.defaultButton()->click(); });
  makeQtMoveAlerts()->manualMove();
  ASSERT_TRUE(answerer.seen);
  EXPECT_EQ(answerer.seen->text, "Vossa couldn’t move itself");
  EXPECT_EQ(answerer.seen->informativeText,
            "In Files, drag Vossa into a folder named Applications in your home folder, then open it from there.");
  EXPECT_EQ(answerer.seen->buttons, std::vector<std::string>{"OK"});
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
