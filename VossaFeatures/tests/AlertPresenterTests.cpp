// The live alert presenter: it returns at once, the box covers the window it was given, shows
// the caller's texts as they are, and answers exactly once however it ends: a button, Escape,
// closing it, or the window it covers going away.

#include <VossaFeatures/AlertPresenter.h>

#include <ComponentTesting.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace vossa::features;

namespace {
namespace VOSSA_FILE {

const Alert deleteList{"Delete “<b>Social</b>”?", "Wind Down & Deep Work use it.", "Delete", "Cancel"};

QMessageBox* openBox(QWidget& window) {
  return window.findChild<QMessageBox*>(QString::fromLatin1(MessageBoxAlertPresenter::objectName));
}

QPushButton* button(QMessageBox& box, const QString& text) {
  for (QAbstractButton* b : box.buttons())
    if (b->text() == text) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

// Runs what the event loop would: posted calls and deferred deletions.
void pump() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST(AlertPresenter, TheLiveAlertAnswersOnceHoweverItEnds) {
  struct Row {
    const char* how;
    std::function<void(QMessageBox& box, std::unique_ptr<QWidget>& window)> end;
    AlertAnswer expected;
  };
  const Row rows[] = {
      {"the destructive button", [](QMessageBox& box, auto&) { button(box, QStringLiteral("Delete"))->click(); },
       AlertAnswer::confirm},
      {"the cancel button", [](QMessageBox& box, auto&) { button(box, QStringLiteral("Cancel"))->click(); },
       AlertAnswer::cancel},
      {"Escape",
       [](QMessageBox& box, auto&) {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&box, &escape);
       },
       AlertAnswer::cancel},
      {"closing the alert's window", [](QMessageBox& box, auto&) { box.close(); }, AlertAnswer::cancel},
      {"the covered window going away", [](QMessageBox&, auto& window) { window.reset(); }, AlertAnswer::cancel},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    auto window = std::make_unique<QWidget>();
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    auto* inside = new QWidget(window.get());

    MessageBoxAlertPresenter presenter;
    std::vector<AlertAnswer> answers;
    presenter.present(deleteList, inside, [&](AlertAnswer answer) { answers.push_back(answer); });
    // Back at once, the alert up over the window (not the widget that asked), nothing answered.
    EXPECT_TRUE(answers.empty());
    QMessageBox* box = openBox(*window);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), window.get());
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->defaultButton(), button(*box, QStringLiteral("Delete")));

    row.end(*box, window);
    pump();
    EXPECT_EQ(answers, std::vector<AlertAnswer>{row.expected});
    if (window) {
      EXPECT_EQ(openBox(*window), nullptr);  // let go
    }
    pump();
    EXPECT_EQ(answers.size(), 1u);
  }
}

TEST(AlertPresenter, TheCallersTextsShowAsTheyAre) {
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  MessageBoxAlertPresenter presenter;
  presenter.present(deleteList, &window, nullptr);
  QMessageBox* box = openBox(window);
  ASSERT_NE(box, nullptr);
  QStringList shown;
  for (const QLabel* label : box->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    shown << label->text();
  }
  EXPECT_TRUE(shown.contains(QString::fromStdString(deleteList.message)));
  EXPECT_TRUE(shown.contains(QString::fromStdString(deleteList.informativeText)));
  box->close();
  pump();
}

}  // namespace VOSSA_FILE
}  // namespace
