#pragma once
// The two widgets as the host registers and shows them: their configurations (kind, families,
// name and description, in the order the host registers them) and their entry views, which make
// the widget of a timeline entry for the host's family, rendering mode and colour scheme.
//
// An entry view stands the widget's drawing (VossaWidgetView or VossaBreatheWidgetView) on its
// container background (WidgetBackground) in the look of the rendering mode and the scheme. The
// status widget's content is the entry's moment phrased in the calendar source's locale and
// calendar, read when the view is made; its breathe button runs "Breathe Now" with the moment's
// breath style and the content's minutes, through the runner the host gives. A tap elsewhere opens
// `url()`, the content's link in the application's scheme; the host opens it (a link that does
// not form a URL has none, and a log line says why).
//
// Names: StatusWidget and BreatheWidget are statusWidget() and breatheWidget(); their content
// closures are the views' constructors; StatusWidgetView.breatheButton(label:) is
// breatheButton(label). Main thread only.

#include <VossaWidgets/VossaProvider.h>

#include <VossaWidgetsUI/WidgetContent.h>
#include <VossaWidgetsUI/WidgetLook.h>
#include <VossaWidgetsUI/WidgetSize.h>

#include <SharedState/ControlIntents.h>

#include <VossaDesign/Environment.h>

#include <Foundation/CalendarSource.h>

#include <QAbstractButton>
#include <QSize>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::widgets {

// The sizes a host may ask a widget for.
enum class WidgetFamily { systemSmall, systemMedium, systemLarge, systemExtraLarge, accessoryCircular,
                          accessoryRectangular, accessoryInline };

// Medium and large keep their size, extra large shows the large layout, every other family the
// small one.
WidgetSize widgetSize(WidgetFamily family);

struct WidgetConfiguration {
  std::string_view kind;  // WidgetSnapshot::Kind::status or breathe
  std::vector<WidgetFamily> families;
  std::string displayName;
  std::string description;
};

// The status widget: small, medium and large.
WidgetConfiguration statusWidget();
// The breathe widget: small.
WidgetConfiguration breatheWidget();
// Both, in the order the host registers them.
std::array<WidgetConfiguration, 2> widgetConfigurations();

// Runs "Breathe Now" for the host (through the control intents' route of its process).
using BreatheRunner = std::function<void(const shared::OpenBreatheIntent&)>;

// The status widget of one entry.
class StatusWidgetView : public QWidget {
 public:
  StatusWidgetView(const VossaEntry& entry, WidgetFamily family, WidgetRenderingMode renderingMode,
                   design::ColorScheme colorScheme, const CalendarSource& calendar, BreatheRunner runBreathe,
                   QWidget* parent = nullptr);

  WidgetLook look() const { return look_; }
  WidgetSize size() const { return size_; }
  const WidgetContent& content() const { return content_; }
  // What the breathe button runs.
  shared::OpenBreatheIntent breatheIntent() const;
  // What a tap on the widget opens; absent when the link does not form a URL.
  std::optional<std::string> url() const;
  QSize sizeHint() const override;

  // The breathe button around the label the layout supplies: a plain button showing the label,
  // running breatheIntent() when pressed.
  QAbstractButton* breatheButton(QWidget* label);

 private:
  shared::WidgetMoment moment_;
  WidgetContent content_;
  WidgetLook look_;
  WidgetSize size_;
  BreatheRunner runBreathe_;
};

// The breathe widget of one entry: the moment's default breath.
class BreatheWidgetView : public QWidget {
 public:
  BreatheWidgetView(const VossaEntry& entry, WidgetRenderingMode renderingMode, design::ColorScheme colorScheme,
                    QWidget* parent = nullptr);

  WidgetLook look() const { return look_; }
  const WidgetContent& content() const { return content_; }
  std::optional<std::string> url() const;
  QSize sizeHint() const override;

 private:
  WidgetContent content_;
  WidgetLook look_;
};

// The widget URL of a content: its link in the application's scheme, absent (with a log line)
// when that does not form a URL.
std::optional<std::string> widgetURL(const WidgetContent& content);

}  // namespace vossa::widgets
