#pragma once
// A list dragged from one place of the main window to another (the Lists section's rows and the
// Block page's list rows, onto the Blocks section's rows) travels as plain text: "vossa-list:"
// followed by the list's identifier in upper-case 8-4-4-4-12 form. The receiver takes only text
// that starts with that prefix and whose rest is exactly one identifier; anything else is skipped.
//
// Main thread only (the drag).

#include <VossaFeatures/MainWindowView.h>

#include <Foundation/UUID.h>

#include <QMimeData>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace vossa::features {

inline constexpr std::string_view listDragPrefix = "vossa-list:";

// The payload of a list.
std::string listDragPayload(const UUID& list);
// The list a payload names; none when the prefix is missing or the rest is not one identifier.
std::optional<UUID> parseListDragPayload(std::string_view text);

// Carries a drag's data away from `source`: the live one runs a QDrag that offers it for copying.
using ListDragOffer = std::function<void(QWidget* source, std::unique_ptr<QMimeData> data)>;
void offerWithQDrag(QWidget* source, std::unique_ptr<QMimeData> data);

// Starts dragging a list: marks it as the window state's dragged list first, so every drop target
// can name it, then offers the payload as text/plain through `offer`.
void startListDrag(QWidget* source, MainWindowState& state, const UUID& list, const ListDragOffer& offer = offerWithQDrag);

}  // namespace vossa::features
