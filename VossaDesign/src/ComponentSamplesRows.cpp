// The gallery's row samples: the Blocks table's rows, the Lists table's rows, the list editor's app
// and website rows and the settings sections, with six sample application icons. Every text is fixed
// English shown as written; every action does nothing and every switch is bound to a constant.

#include <VossaDesign/ComponentGallery.h>

#include <VossaDesign/Chips.h>
#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/GenericAppIcon.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Rows.h>
#include <VossaDesign/Settings.h>
#include <VossaDesign/Switch.h>

#include "SampleParts.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

using namespace sample_parts;

// The applications whose icons the samples show, in order. A desktop without them (every Linux
// desktop) shows the generic application icon six times, so pictures are the same everywhere.
constexpr const char* sampleApplications[] = {
    "/System/Applications/Messages.app", "/System/Applications/Mail.app",     "/System/Applications/Calendar.app",
    "/System/Applications/Music.app",    "/System/Applications/Podcasts.app", "/System/Applications/News.app"};

// Used both for the size asked of the system and for the bitmap that sampleAppIcons() draws, so
// that an icon that arrives at this size is not scaled.
constexpr int iconPixels = 64;

// The workspace's picture for a path: the file's own icon, else the generic application icon.
QPixmap workspaceIcon(const QString& path) {
  const QFileInfo file(path);
  // Checks for the file first, as the icon provider may answer with some general file icon for a
  // path that does not exist. A missing file, or one whose icon comes back empty, gets the generic
  // application icon.
  if (file.exists()) {
    const QPixmap own = QFileIconProvider().icon(file).pixmap(iconPixels, iconPixels);
    if (!own.isNull()) return own;
  }
  return genericAppIcon();
}

// The first `count` sample icons (all of them when there are no more).
std::vector<AppIcon> firstIcons(std::size_t count) {
  // Loads and draws the full set on each call, even when a single icon is wanted.
  std::vector<AppIcon> icons = ComponentSamples::sampleAppIcons();
  // The size is capped at what there is, so a count of 4 gives four icons and a count of 9 gives
  // six. The list can therefore shrink but not grow, and the fill value, which this form of resize
  // asks for, is never added.
  icons.resize(std::min(count, icons.size()), AppIcon::notInstalled());
  return icons;
}

// Names the mode in words, so a sample that changes the mode of deepWork() must replace this text
// too, as runningFirm does.
const QString deepWorkAccessibility = QStringLiteral("Deep Work, Gentle, weekdays 9 to 12, Social and Chat");

// The starting value for several samples: each call returns a fresh one, in which a sample then
// changes the fields it is about. The initializer goes by position, so its entries must stay in
// the order of the fields in BlockRow::Value.
BlockRow::Value deepWork() {
  return BlockRow::Value{"book",
                         IdentityTone::lavender,
                         QStringLiteral("Deep Work"),
                         QStringLiteral("Weekdays \u00B7 9:00 \u2013 12:00 \u00B7 Social, Chat"),
                         std::nullopt,
                         QStringLiteral("Gentle"),
                         Binding<bool>::constant(true),
                         false,
                         RowState{false, false},
                         std::nullopt,
                         NowAction{QStringLiteral("Edit\u2026"), nothing},
                         deepWorkAccessibility};
}

// Fills the same fields as deepWork() from plain UTF-8 strings. Where deepWork() carries its Edit
// action this has none, and the status is left out as well.
BlockRow::Value otherBlock(const char* symbol, IdentityTone tone, const char* name, const char* schedule,
                           const char* mode, bool on, const char* accessibility) {
  return BlockRow::Value{symbol,
                         tone,
                         QString::fromUtf8(name),
                         QString::fromUtf8(schedule),
                         std::nullopt,
                         QString::fromUtf8(mode),
                         Binding<bool>::constant(on),
                         false,
                         RowState{false, false},
                         std::nullopt,
                         std::nullopt,
                         QString::fromUtf8(accessibility)};
}

// Takes the number of icons, not the icons, and firstIcons() counts from the front, so a row with
// three icons shows the first three of a row with four. The state defaults to both flags off.
ListRow::Value list(std::size_t icons, const char* name, const char* meta, RowState state = {false, false}) {
  return ListRow::Value{firstIcons(icons), std::nullopt, QString::fromUtf8(name), QString::fromUtf8(meta), state,
                        std::nullopt};
}

// Shared by the two Chat rows, both of which ask for four icons; the number of apps in the text
// has to agree with that count.
const char* const chatMeta = "4 apps on this Mac \u00B7 2 websites";

VossaSwitch* constantSwitch(const char* label, bool on) {
  return new VossaSwitch({Binding<bool>::constant(on), QString::fromUtf8(label), SwitchSize::regular});
}

// The caller makes the accessory first and passes it in, so one builder serves rows that end in a
// switch, a value, a chip or a button.
SettingsRow* settingsRow(const char* label, std::optional<QString> subtitle, bool notice, QWidget* accessory) {
  return new SettingsRow({QString::fromUtf8(label), std::move(subtitle), notice}, accessory);
}

// The section two samples share: what happens when a blocked app comes forward.
SettingsSection* comesForwardSection() {
  // Builds a new section on each call, because two samples show it and a widget can have just one
  // parent. A switch gets the same words as its row, so a changed label must be changed in both.
  return new SettingsSection(
      {QStringLiteral("When a blocked app comes forward")},
      {settingsRow("Hide the app when you stay off",
                   QStringLiteral("Like \u2318H. Off: the veil stays until you switch away."), false,
                   constantSwitch("Hide the app when you stay off", true)),
       settingsRow("Small windows and full-screen apps", std::nullopt, false,
                   new SettingsValue({QStringLiteral("The room")})),
       settingsRow("Show in menu bar", std::nullopt, false, constantSwitch("Show in menu bar", false))});
}

QWidget* browsersSection() {
  // Made before the section because its label is set by a separate call; the last row then takes
  // it as its accessory. That row is the one here with the notice flag on.
  auto* change = new BorderedButton(BorderedButton::ControlSize::regular, MacTypeRole::body, FontWeight::regular);
  change->setLabel(QStringLiteral("Change\u2026"));
  return new SettingsSection(
      {QStringLiteral("Browsers")},
      {settingsRow("Safari", std::nullopt, false,
                   new VossaChip(QStringLiteral("Covered"), VossaChip::Style::status, "checkmark")),
       settingsRow("Google Chrome", QStringLiteral("Turn it on in Privacy & Security \u203A Automation."), false,
                   new VossaChip(QStringLiteral("Needs permission"), VossaChip::Style::notice)),
       settingsRow("Firefox",
                   QStringLiteral("Vossa can\u2019t see Firefox\u2019s tabs yet, so blocked websites still open there."),
                   false, new VossaChip(QStringLiteral("Not covered yet"), VossaChip::Style::quiet)),
       settingsRow("Breathe now", QStringLiteral("\u2303\u2325\u2318B is used by another app."), true, change)});
}

}  // namespace VOSSA_FILE
}  // namespace

namespace ComponentSamples {

// Returns one icon for each path, in order, whether or not the application is there, so callers
// may index the result by place. Each icon is redrawn into a bitmap of one size, as the system may
// hand back pictures of other sizes.
std::vector<AppIcon> sampleAppIcons() {
  std::vector<AppIcon> icons;
  for (const char* path : VOSSA_FILE::sampleApplications) {
    const QPixmap icon = VOSSA_FILE::workspaceIcon(QString::fromUtf8(path));
    QImage bitmap(VOSSA_FILE::iconPixels, VOSSA_FILE::iconPixels, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull()) {  // no memory for the bitmap: the icon as it came
      icons.push_back(AppIcon::image(icon));
      continue;
    }
    // A new QImage holds undefined pixels, so without this the clear parts of an icon would show
    // whatever was in memory.
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scales the whole picture into the square, so a 32 pixel icon is enlarged and a 128 pixel one
    // reduced to 64. The smoothing hint above matters for just these cases.
    painter.drawPixmap(QRect(0, 0, VOSSA_FILE::iconPixels, VOSSA_FILE::iconPixels), icon);
    // Painting has to end before the bitmap is turned into a pixmap, so that the image is no
    // longer in use by a painter when it is read.
    painter.end();
    icons.push_back(AppIcon::image(QPixmap::fromImage(bitmap)));
  }
  return icons;
}

std::vector<ComponentSample> blockRowSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  out.push_back(sample("table", 460, SampleGround::content, true, [] {
    // The card takes a function that makes the rows, not the rows themselves. It captures nothing,
    // so it does not matter when or how often it is called, and each call returns new rows.
    return new RowsCard([] {
      BlockRow::Value first = deepWork();
      // Just the first row is running: it takes deepWork() and adds the status and the first state
      // flag. The other three come from otherBlock() with both flags off, and the last also has
      // its switch off.
      first.status = QStringLiteral("Running \u00B7 until 12:00");
      first.state = RowState{true, false};
      return std::vector<QWidget*>{
          new BlockRow(std::move(first)),
          new BlockRow(otherBlock("moon", IdentityTone::mauve, "Wind Down",
                                  "Every day \u00B7 22:00 \u2013 7:00 \u00B7 Social, Video", "Firm \u00B7 Ultra Hard",
                                  true, "Wind Down, Firm, Ultra Hard mode")),
          new BlockRow(otherBlock("sunrise", IdentityTone::sand, "Slow Morning",
                                  "Every day \u00B7 7:00 \u2013 9:00 \u00B7 News", "Gentle", true,
                                  "Slow Morning, Gentle")),
          new BlockRow(otherBlock("leaf", IdentityTone::sage, "Weekend Off", "Sat, Sun \u00B7 all day \u00B7 Games",
                                  "Gentle", false, "Weekend Off, Gentle, off"))};
    });
  }));
  // Uses deepWork() unchanged, so the row under the hover look still has the Edit action that the
  // rows from otherBlock() lack.
  out.push_back(sample("hover", 460, SampleGround::content, false,
                       [] { return preview(new BlockRow(deepWork()), InteractionPreview::hover); }));
  out.push_back(sample("runningFirm", 460, SampleGround::content, false, [] {
    // These four fields change together. The switch stays on but is marked unavailable, and the
    // accessibility text is replaced because the one from deepWork() says Gentle.
    BlockRow::Value value = deepWork();
    value.status = QStringLiteral("Firm until 12:00");
    value.mode = QStringLiteral("Firm");
    value.switchUnavailable = true;
    value.accessibilityText = QStringLiteral("Deep Work, Firm, weekdays 9 to 12, Social and Chat");
    return new BlockRow(std::move(value));
  }));
  out.push_back(sample("dropTarget", 460, SampleGround::content, true, [] {
    BlockRow::Value value = deepWork();
    value.status = QStringLiteral("Running \u00B7 until 12:00");
    // Here the second flag is on, not the first, although the status still says that the block is
    // running. The drop line goes with this flag, as it does in the list row's drop sample.
    value.state = RowState{false, true};
    value.dropLine = QStringLiteral("Drop to add Chat");
    return new BlockRow(std::move(value));
  }));
  return out;
}

std::vector<ComponentSample> listRowSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  out.push_back(sample("table", 460, SampleGround::content, true, [] {
    return new RowsCard([] {
      return std::vector<QWidget*>{
          new ListRow(list(3, "Social", "6 websites \u00B7 2 apps aren\u2019t installed")),
          new ListRow(list(4, "Chat", chatMeta, RowState{true, false})),
          new ListRow(list(2, "Video", "1 app \u00B7 4 websites"))};
    });
  }));
  out.push_back(sample("more", 460, SampleGround::content, false, [] {
    // Asks for six icons, which is all that sampleAppIcons() has. The "+3" is fixed text and is
    // not worked out from the icon count.
    ListRow::Value value = list(6, "Games", "Includes the 8 games on this Mac");
    value.more = QStringLiteral("+3");
    return new ListRow(std::move(value));
  }));
  out.push_back(sample("dropTarget", 460, SampleGround::content, false, [] {
    ListRow::Value value = list(4, "Chat", chatMeta, RowState{false, true});
    value.dropLine = QStringLiteral("Drop to add Telegram");
    return new ListRow(std::move(value));
  }));
  return out;
}

QWidget* listEditorRows() {
  using namespace VOSSA_FILE;
  // Loaded once for the whole column. The rows use places 0 and 1, which exist because the list
  // has an entry for each sample path even when an application is missing.
  const std::vector<AppIcon> icons = sampleAppIcons();
  const QString chat = QStringLiteral("discord.com");
  // A spacing of 0 lets the rows touch, so any gap between them has to come from the rows
  // themselves. The hover look is put on the second row, the one app row with a Remove action.
  return centredColumn(
      {new AppRow({icons[0], QStringLiteral("Slack"), std::nullopt, std::nullopt}),
       preview(new AppRow({icons[1], QStringLiteral("Discord"), std::nullopt, NowAction{QStringLiteral("Remove"), nothing}}),
               InteractionPreview::hover),
       new AppRow({AppIcon::notInstalled(), QStringLiteral("Telegram"),
                   QStringLiteral("Not installed. Blocked if you install it."), std::nullopt}),
       new WebsiteRow({chat, QStringLiteral("All of ") + chat})},
      0);
}

std::vector<ComponentSample> settingsSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  out.push_back(sample("section", 552, SampleGround::content, true, [] { return comesForwardSection(); }));
  out.push_back(sample("browsers", 552, SampleGround::content, false, [] { return browsersSection(); }));
  out.push_back(sample("locked", 552, SampleGround::content, false, [] {
    // The notice stands above the same section that the first sample shows unlocked, so the two
    // can be compared.
    QWidget* stack = centredColumn(
        {new NoticeBanner({"lock",
                           QStringLiteral("Wind Down is in Ultra Hard mode until 7:00. These settings are locked "
                                          "until then."),
                           std::nullopt, NoticeStyle::settings}),
         comesForwardSection()},
        14);
    // The lock is set on the stack that holds both parts and not passed to the section, so
    // comesForwardSection() needs no locked variant. Setting it on just this stack leaves the
    // sections of the other samples unlocked.
    setEnvironmentEntry(stack, vossaSettingsLocked, true);
    return stack;
  }));
  return out;
}

}  // namespace ComponentSamples

}  // namespace vossa::design
