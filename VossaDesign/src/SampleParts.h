#pragma once
// The small builders every sample list of the gallery shares: stacks of widgets, a forced
// interaction look, a disabled holder, padding, a fixed text in a type role, a sample, the shared
// sample data (today's numbers, the popover numbers) and the shortcut texts. Main thread only.

#include <VossaDesign/ComponentGallery.h>
#include <VossaDesign/InteractionPreview.h>
#include <VossaDesign/Numbers.h>

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vossa::design {

namespace role_label_detail {
class RoleLabel;
}

namespace sample_parts {

// The return-arrow symbol in its text presentation, as a capsule's or a veil's shortcut shows it.
inline const QString returnShortcut = QStringLiteral("\u21A9\uFE0E");
// The key combination that starts a breath from anywhere.
inline const QString globalShortcut = QStringLiteral("\u2303\u2325\u2318B");

// A row of widgets, vertically centred, `spacing` apart, `padding` around; a null item is a flexible
// spacer.
QWidget* row(std::vector<QWidget*> items, int spacing, int padding = 0);
// A column of widgets at the leading edge, `spacing` apart, `padding` around; text that wraps takes
// the column's width.
QWidget* column(std::vector<QWidget*> items, int spacing, int padding = 0);
// A column of widgets centred across, `spacing` apart.
QWidget* centredColumn(std::vector<QWidget*> items, int spacing);
// The widget with a look forced on it, as a preview shows it without a pointer.
QWidget* preview(QWidget* widget, InteractionPreview look);
// The widget inside a holder whose enabled flag is off: disabled by what surrounds it, not through
// its own values.
QWidget* unavailable(QWidget* widget);
QWidget* padded(QWidget* widget, int padding);
// A widget of exactly `width` x `height` points with `content` centred in it; a null content leaves
// the frame to what is stacked under it.
QWidget* framed(QWidget* content, int width, int height);
role_label_detail::RoleLabel* text(const QString& words, MacTypeRole role, const VossaColor& color);

ComponentSample sample(const char* id, std::optional<double> width, SampleGround ground, bool looks,
                       const std::function<QWidget*()>& view);

// Today's numbers of the samples in a row of `style`, with or without values.
TodayNumbers* numbers(bool firstDay, NumbersStyle style);

// An action of a sample: does nothing.
inline void nothing() {}

}  // namespace sample_parts
}  // namespace vossa::design
