/*
 * Serves two command-line modes that need no window on screen: one renders a widget to a PNG file,
 * the other prints a timeline as JSON. Each has a parser that checks the arguments and fills a
 * request, and a function that carries the request out. The requested date stands in for the clock
 * in both. render() dereferences its name lookups without a test, so it relies on the checks in
 * renderRequest() and needs a request that has passed them.
 */
#include <VossaWidgets/HostModes.h>

#include <VossaWidgets/ControlConfiguration.h>
#include <VossaWidgets/HostDrawing.h>
#include <VossaWidgets/WidgetEntryViews.h>
#include <VossaWidgets/WidgetPlacements.h>

#include <VossaWidgetsUI/ControlStandIn.h>
#include <VossaWidgetsUI/WidgetFixtures.h>

#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/SystemSettings.h>
#include <VossaDesign/Tokens.h>

#include <Foundation/JSON.h>

#include <QHBoxLayout>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <map>

namespace vossa::widgets::host_modes {

namespace {
namespace VOSSA_FILE {

// The values of the options after the first argument (which names the mode); a flag without a
// value, an unknown one or one given twice is refused.
Expected<std::map<std::string, std::string>, std::string> options(const std::vector<std::string>& arguments,
                                                                    const std::vector<std::string>& known) {
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < arguments.size(); i += 2) {
    const std::string& flag = arguments[i];
    if (std::find(known.begin(), known.end(), flag) == known.end()) return unexpected("unknown option " + flag);
    // An odd count leaves the last flag without a partner, which shows up here.
    if (i + 1 >= arguments.size()) return unexpected(flag + " needs a value");
    if (out.contains(flag)) return unexpected(flag + " is given twice");
    out[flag] = arguments[i + 1];
  }
  return out;
}

Expected<Date, std::string> date(const std::map<std::string, std::string>& values) {
  const auto at = values.find("--at");
  if (at == values.end()) return unexpected(std::string("--at is needed (an ISO 8601 date, 2026-01-05T09:30:00Z)"));
  if (auto parsed = json::parseISO8601(at->second)) return *parsed;
  return unexpected("--at " + at->second + " is not an ISO 8601 date such as 2026-01-05T09:30:00Z");
}

}  // namespace VOSSA_FILE
}  // namespace

// Three outcomes: an empty optional if the arguments are not for this mode, so that the caller can
// try another; an error text if they are but do not hold up; else the request. Checks stop at the
// first problem.
Expected<std::optional<RenderRequest>, std::string> renderRequest(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front() != "--render") return std::optional<RenderRequest>();
  auto values = VOSSA_FILE::options(arguments, {"--render", "--size", "--look", "--at", "--fixture", "--ratio", "--out"});
  if (!values) return unexpected(values.error());
  RenderRequest request;
  request.kind = (*values)["--render"];
  const std::string size = values->contains("--size") ? (*values)["--size"] : std::string();
  // The size is taken from the placement found, not from the argument, so a request without --size
  // still ends up with the placement's own.
  auto placement = placements::request(request.kind, size);
  if (!placement) return unexpected(placement.error());
  request.size = placement->size;
  // Without --look the request keeps its default, which must be a name that lookNamed() knows
  // because render() dereferences the result.
  if (values->contains("--look")) {
    request.look = (*values)["--look"];
    if (!placements::lookNamed(request.look))
      return unexpected("unknown look \"" + request.look + "\"; accepted: automatic, mono, clear");
  }
  auto at = VOSSA_FILE::date(*values);
  if (!at) return unexpected(at.error());
  request.at = *at;
  if (values->contains("--fixture")) {
    request.fixture = (*values)["--fixture"];
    // Checked here so that render() can convert the name again without a test.
    if (!domain::fromRawValue<WidgetContent::State>(*request.fixture))
      return unexpected("unknown fixture \"" + *request.fixture + "\"; accepted: now, next, focus, paused, none, breathe");
  }
  if (values->contains("--ratio")) {
    const std::string& text = (*values)["--ratio"];
    char* end = nullptr;
    const double ratio = std::strtod(text.c_str(), &end);
    // The whole text must be a number: "2x" stops at the x and is refused, as is empty text. The
    // range test is negated so that "nan", for which each comparison is false, is refused too.
    if (end == text.c_str() || *end != '\0' || !(ratio >= 1 && ratio <= 4))
      return unexpected("--ratio " + text + " is not a number from 1 to 4");
    request.ratio = ratio;
  }
  if (!values->contains("--out") || (*values)["--out"].empty()) return unexpected(std::string("--out FILE.png is needed"));
  request.out = (*values)["--out"];
  return std::optional<RenderRequest>(std::move(request));
}

// Has the same three outcomes as renderRequest(). The controls have no timeline, so just two kinds
// pass.
Expected<std::optional<TimelineRequest>, std::string> timelineRequest(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front() != "--timeline") return std::optional<TimelineRequest>();
  auto values = VOSSA_FILE::options(arguments, {"--timeline", "--at"});
  if (!values) return unexpected(values.error());
  TimelineRequest request;
  request.kind = (*values)["--timeline"];
  if (request.kind != "status" && request.kind != "breathe")
    return unexpected("no timeline for \"" + request.kind + "\"; accepted: status, breathe");
  auto at = VOSSA_FILE::date(*values);
  if (!at) return unexpected(at.error());
  request.at = *at;
  return std::optional<TimelineRequest>(std::move(request));
}

// Returns an error text, or nullopt once the picture is written. The colour scheme comes from the
// system settings, so the same request can look different on a dark and a light desktop.
std::optional<std::string> render(const RenderRequest& request, const CalendarSource& calendar,
                                  const std::string& snapshotPath) {
  // The entry shown at the date: the sample moment of a fixture, else the provider's.
  std::shared_ptr<const CalendarSource> source(&calendar, [](const CalendarSource*) {});
  VossaProvider provider(source, snapshotPath, [at = request.at] { return at; });
  VossaEntry entry = provider.fallbackEntry(request.at);
  if (request.fixture) {
    const auto state = *domain::fromRawValue<WidgetContent::State>(*request.fixture);
    entry = {request.at, WidgetFixtures::moment(state, calendar.calendar())};
  } else {
    const VossaTimeline timeline = provider.timeline(request.at);
    for (const VossaEntry& candidate : timeline.entries)
      if (candidate.date <= request.at || &candidate == &timeline.entries.front()) entry = candidate;
  }
  const HostLook look = *placements::lookNamed(request.look);
  const WidgetRenderingMode mode = renderingMode(look);
  const auto scheme = design::SystemSettings::current().dark ? design::ColorScheme::dark : design::ColorScheme::light;

  // The parent of all that follows. Being on the stack, it deletes the content on return.
  QWidget ground;
  ground.setAttribute(Qt::WA_TranslucentBackground);
  design::setColorScheme(&ground, scheme);
  design::setEnvironmentEntry<QColor>(&ground, widgetPrimary, primaryColor(look));
  QWidget* content = nullptr;
  const auto kind = *placements::kindNamed(request.kind);
  if (kind == HostedKind::status) {
    // Sizes other than large and small fall to medium.
    const WidgetFamily family = request.size == "large"   ? WidgetFamily::systemLarge
                                : request.size == "small" ? WidgetFamily::systemSmall
                                                          : WidgetFamily::systemMedium;
    content = new StatusWidgetView(entry, family, mode, scheme, calendar, {}, &ground);
  } else if (kind == HostedKind::breathe) {
    content = new BreatheWidgetView(entry, mode, scheme, &ground);
  } else {
    auto* row = new QWidget(&ground);
    auto* layout = new QHBoxLayout(row);
    const int gap = int(design::Tokens::Space::s2);
    layout->setContentsMargins(gap, gap, gap, gap);
    layout->setSpacing(gap);
    const auto size = domain::fromRawValue<ControlStandIn::Size>(request.size).value_or(ControlStandIn::Size::medium);
    layout->addWidget(new ControlStandIn({ControlContent::breathe(entry.moment.breathe), size}, row));
    layout->addWidget(new ControlStandIn({ControlContent::focus(entry.moment), size}, row));
    content = row;
  }
  // The widget is never shown, so no window system gives it a size: the content takes its hint
  // first, then the ground takes the content's size.
  content->resize(content->sizeHint());
  ground.resize(content->size());
  ground.ensurePolished();
  QImage picture;
  // The controls are a row of separate pieces and keep the transparent gaps between them, so the
  // picture as a whole gets no rounded outline. Other kinds are cut to a single card.
  if (kind == HostedKind::controls) {
    picture = QImage(ground.size() * request.ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(request.ratio);
    picture.fill(Qt::transparent);
    ground.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  } else {
    picture = roundedPicture(ground, request.ratio);
  }
  // Changes only how the pixels are interpreted, not their number: a card of 170 by 170 at ratio 2
  // is still saved as 340 by 340.
  picture.setDevicePixelRatio(1);
  if (!picture.save(QString::fromStdString(request.out), "PNG")) return "cannot write " + request.out;
  return std::nullopt;
}

// The kind is only echoed in the output; the dates come from the provider, which makes no
// difference between kinds. A failed encoding gives an empty object instead of an error.
std::string timelineJSON(const TimelineRequest& request, std::shared_ptr<const CalendarSource> calendar,
                         const std::string& snapshotPath) {
  VossaProvider provider(std::move(calendar), snapshotPath, [at = request.at] { return at; });
  const VossaTimeline timeline = provider.timeline(request.at);
  auto text = json::encodeWith(json::DateStrategy::iso8601, json::Formatting::pretty, [&](json::Encoder& root) {
    root.encode("kind", request.kind);
    root.encodeWith("dates", [&](json::Encoder& dates) {
      dates.emptyArray();
      for (const VossaEntry& entry : timeline.entries) dates.appendWith([&](json::Encoder& e) { e.date(entry.date); });
    });
    root.encodeWith("reloadAfter", [&](json::Encoder& e) { e.date(timeline.reloadAfter); });
  });
  return text ? *text : std::string("{}");
}

}  // namespace vossa::widgets::host_modes
