/*
 * Carries a list's id through a drag as prefixed text and reads it back; text without the prefix
 * gives no id.
 */
#include <VossaFeatures/ListDrag.h>

#include <QDrag>
#include <QMimeData>
#include <QString>
#include <QWidget>

#include <string>
#include <utility>

namespace vossa::features {

std::string listDragPayload(const UUID& list) { return std::string(listDragPrefix) + list.uuidString(); }

std::optional<UUID> parseListDragPayload(std::string_view text) {
  if (!text.starts_with(listDragPrefix)) return std::nullopt;
  return UUID::parse(text.substr(listDragPrefix.size()));
}

void offerWithQDrag(QWidget* source, std::unique_ptr<QMimeData> data) {
  auto* drag = new QDrag(source);
  // The drag takes ownership of the data, hence the release.
  drag->setMimeData(data.release());
  drag->exec(Qt::CopyAction);
}

void startListDrag(QWidget* source, MainWindowState& state, const UUID& list, const ListDragOffer& offer) {
  // Set before the offer, because QDrag::exec may return only once the drag is over.
  state.draggedList.set(list);
  auto data = std::make_unique<QMimeData>();
  data->setText(QString::fromStdString(listDragPayload(list)));
  if (offer) offer(source, std::move(data));
}

}  // namespace vossa::features
