/*
 * Turns the drag and drop events of one widget into calls on a drop delegate, and accepts or
 * ignores an entry, move or drop by its answer. The event filter reads the items from the mime
 * data and builds a new delegate for the call, so what must last between events lives in the drop
 * state held by reference. Pasted mime data is read the same way but goes straight to adding,
 * without touching that state.
 */
#include <VossaFeatures/AppDropTarget.h>

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QString>
#include <QWidget>

#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

const QString uriList = QStringLiteral("text/uri-list");

// The items of a drag, when it carries a URL list at all.
DropInfo dropInfo(const QMimeData* data, MainExecutor& executor) {
  if (!data || !data->hasFormat(uriList)) return {};
  return DropInfo{itemProviders(*data, executor)};
}

}  // namespace VOSSA_FILE
}  // namespace

AppDropTarget::AppDropTarget(QWidget* widget, appcore::AppCatalog& catalog, AppDropState& state, UUID key, AddApp add,
                             MainExecutor& executor)
    : QObject(widget), catalog_(catalog), state_(state), key_(key), add_(std::move(add)), executor_(executor) {
  // The widget must not be null; as the parent it also deletes this filter along with itself.
  widget->setAcceptDrops(true);
  widget->installEventFilter(this);
}

AppDropDelegate AppDropTarget::delegate() const {
  // Posted work checks this weak lifetime before it uses the catalog or the state, which it holds
  // only by pointer or reference.
  return AppDropDelegate{catalog_, state_, key_, add_, executor_, lifetime_.weak()};
}

bool AppDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* enter = static_cast<QDragEnterEvent*>(event);
      const DropInfo info = VOSSA_FILE::dropInfo(enter->mimeData(), executor_);
      const AppDropDelegate drop = delegate();
      if (!drop.validateDrop(info)) {
        // True is returned for a refusal too, so the widget's own drag handlers do not get the
        // event.
        enter->ignore();
        return true;
      }
      enter->acceptProposedAction();
      drop.dropEntered(info);
      return true;
    }
    case QEvent::DragMove: {
      // The whole widget is one target: a move accepts what its entry accepted.
      auto* move = static_cast<QDragMoveEvent*>(event);
      if (!delegate().validateDrop(VOSSA_FILE::dropInfo(move->mimeData(), executor_))) {
        move->ignore();
      } else {
        move->acceptProposedAction();
      }
      return true;
    }
    case QEvent::DragLeave:
      // Clears the state only while its target is still this key, so a late leave spares a target
      // entered since.
      delegate().dropExited({});
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (delegate().performDrop(VOSSA_FILE::dropInfo(drop->mimeData(), executor_))) {
        drop->acceptProposedAction();
      } else {
        drop->ignore();
      }
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

void readPastedApps(const QMimeData& pasted, appcore::AppCatalog& catalog, AddApp add, MainExecutor& executor,
                    std::weak_ptr<const void> lifetime) {
  addAppsOneByOne(VOSSA_FILE::dropInfo(&pasted, executor).items, catalog, std::move(add), executor,
                  std::move(lifetime));
}

}  // namespace vossa::features
