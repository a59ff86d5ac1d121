#include "MainMenuController.h"

#include <QAction>
#include <QCoreApplication>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

// The item's connection to the quit action lives in a child object: deleting it removes the
// action and nothing else the item is connected to.
constexpr const char* quitLinkName = "vossa.quitAction";

}  // namespace VOSSA_FILE
}  // namespace

void MainMenuController::updateQuitItem(QAction& item, const appcore::AppModel& model) {
  const auto refusal = model.quitRefusalText();
  QObject* link = item.findChild<QObject*>(QString::fromLatin1(VOSSA_FILE::quitLinkName), Qt::FindDirectChildrenOnly);
  if (refusal) {
    delete link;
    item.setEnabled(false);
    const QString text = QString::fromStdString(*refusal);
    item.setStatusTip(text);
    item.setToolTip(text);
    return;
  }
  item.setEnabled(true);
  item.setStatusTip(QString());
  item.setToolTip(QString());
  if (!link) {
    link = new QObject(&item);
    link->setObjectName(QString::fromLatin1(VOSSA_FILE::quitLinkName));
    QObject::connect(&item, &QAction::triggered, link, [] { QCoreApplication::quit(); });
  }
}

}  // namespace vossa::app
