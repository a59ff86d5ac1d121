#include <VossaFeatures/AlertPresenter.h>

#include <VossaCopy/Copy.h>
#include <VossaDesign/PlainText.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The caller's answer, given once: whichever of the box's ends comes first answers.
struct Pending {
  AlertPresenter::Answer answer;
  bool answered = false;

  void give(AlertAnswer value) {
    if (std::exchange(answered, true)) return;
    if (answer) std::exchange(answer, nullptr)(value);
  }
};

}  // namespace VOSSA_FILE
}  // namespace

void MessageBoxAlertPresenter::present(const Alert& alert, QWidget* window, Answer answer) {
  using VOSSA_FILE::qs;
  QWidget* over = window ? window->window() : nullptr;
  auto* box = new QMessageBox(over);
  box->setObjectName(QString::fromLatin1(objectName));
  box->setIcon(QMessageBox::Warning);
  box->setWindowTitle(qs(copy::Copy::Menus::vossa()));
  // Names of Blocks and lists stand in these texts: shown as they are, never as markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(qs(alert.message));
  box->setInformativeText(qs(alert.informativeText));
  // The detail's label does not take the box's format: it would guess.
  for (QLabel* label : box->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  QPushButton* confirm = box->addButton(QString(), QMessageBox::DestructiveRole);
  design::PlainText::setButtonText(confirm, qs(alert.confirm));
  QPushButton* cancel = box->addButton(QString(), QMessageBox::RejectRole);
  design::PlainText::setButtonText(cancel, qs(alert.cancel));
  box->setDefaultButton(confirm);
  box->setEscapeButton(cancel);

  auto pending = std::make_shared<VOSSA_FILE::Pending>(VOSSA_FILE::Pending{std::move(answer), false});
  const QPointer<QPushButton> confirmed = confirm;
  // A button, Escape or closing the window: the box finishes, and is answered and let go.
  QObject::connect(box, &QDialog::finished, box, [box, confirmed, pending](int) {
    const bool yes = confirmed && box->clickedButton() == confirmed.data();
    box->deleteLater();
    pending->give(yes ? AlertAnswer::confirm : AlertAnswer::cancel);
  });
  // Gone unfinished with the window it covered: cancelled, from the event loop (not from inside
  // the window's destruction).
  QObject::connect(box, &QObject::destroyed, QCoreApplication::instance(), [pending] {
    if (pending->answered) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [pending] { pending->give(AlertAnswer::cancel); }, Qt::QueuedConnection);
  });

  if (over) {
    box->open();  // window-modal, returns at once
  } else {
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
  }
}

}  // namespace vossa::features
