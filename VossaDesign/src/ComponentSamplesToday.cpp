// The gallery's Today samples: the now card and now row in every state of a Block or a focus, the
// notices and problem lines, the toasts, the Gentle and Firm mode cards with the Ultra Hard option,
// and whole popover bodies. One sample situation: "Deep Work" runs until 12:00 with 1 h 12 m left,
// "Wind Down" comes next at 22:00, Slack is open until 10:42 and a focus over Social and Chat runs
// until 11:30. Every text is fixed English shown as written; every action does nothing.

#include <VossaDesign/ComponentGallery.h>

#include <VossaDesign/Component.h>
#include <VossaDesign/ModeCards.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Popover.h>

#include "SampleParts.h"

#include <QVBoxLayout>

#include <utility>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

using namespace sample_parts;

// The time left in the samples' texts: no-break spaces between the numbers and their units.
const QString oneTwelve = QStringLiteral("1\u00A0h\u00A012\u00A0m left");
const QString oneSix = QStringLiteral("1\u00A0h\u00A06\u00A0m left");
// Shared by the focus card, the focus row and the focusUltraHard popover, so a change here shows
// in all three.
const QString focusDetail = QStringLiteral("Until 11:30 \u00B7 38\u00A0min left \u00B7 Social, Chat");
const QString nextWindDown = QStringLiteral("Next: Wind Down at 22:00");
const QString chromeProblem = QStringLiteral("Chrome needs permission. Websites in Chrome aren't blocked.");

NowLead blockLead() { return NowLead::block("book", IdentityTone::lavender); }
NowLead focusLead() { return NowLead::focus(0.63); }

NowAction act(const char* label) { return NowAction{QString::fromUtf8(label), nothing}; }

UnlockLine::Value slackOpen() { return {QStringLiteral("Slack open until 10:42"), QStringLiteral("8:42 left")}; }

// The nine values go in by position, so a field added to or moved within NowCard::Value shifts
// what each one means. Callers that need a note or an open app change the returned value by name
// instead. With oneTwelve the detail reads "Until 12:00 · 1 h 12 m left".
NowCard::Value deepWorkCard(const QString& timeLeft, const char* mode, const char* action) {
  return NowCard::Value{blockLead(),
                        QStringLiteral("Deep Work"),
                        QStringLiteral("Until 12:00 \u00B7 ") + timeLeft,
                        QString::fromUtf8(mode),
                        act(action),
                        0.4,
                        std::nullopt,
                        std::nullopt,
                        true};
}

// The accessibility text is written out by the caller, not derived, so it has to change together
// with timeLeft and mode: "1 h 12 m left" is matched by "1 hour 12 minutes left". An empty
// progress is passed on as it is, and the next line starts as Wind Down until a caller replaces
// it.
NowRow::Value deepWorkRow(const QString& timeLeft, const char* mode, std::optional<double> progress,
                          const char* accessibility) {
  return NowRow::Value{blockLead(),      QStringLiteral("Deep Work"),
                       QStringLiteral("until 12:00 \u00B7 ") + timeLeft,
                       QString::fromUtf8(mode),
                       progress,         std::nullopt,
                       nextWindDown,     QString::fromUtf8(accessibility)};
}

// The popover's parts under its now row: the hairline, today's numbers, Breathe Now and the rows.
std::vector<QWidget*> popoverBody(QWidget* nowRow, bool focusVariant) {
  // The list is handed to PopoverContent in this order, with the now row first. This function
  // gives none of the widgets a parent, so the caller must pass the list on; it may append a
  // closing part before that, as two of the popover samples do. focusVariant matters only to the
  // rows.
  return {nowRow, new Hairline, numbers(false, NumbersStyle::popover),
          new BreatheNowButton(
              {QStringLiteral("Breathe now"), QStringLiteral("\u00B7 1 min"), globalShortcut, BreatheNowPlacement::popover, nothing}),
          ComponentSamples::popoverRows(focusVariant)};
}

// Builds a new line at each call, since the notice sample and the popover sample each need a
// widget of their own.
QWidget* fixLine() { return new FixLine({chromeProblem, act("Fix")}); }

}  // namespace VOSSA_FILE
}  // namespace

namespace ComponentSamples {

// The arguments alone tell the samples apart; the texts on the cards are the same for all.
// gentleUnavailable is empty except in firmRunning, which passes a reason. The Ultra Hard switch
// is bound to a constant and the selection callback ignores its choice, so a click changes no
// state kept here.
QWidget* sampleModeCards(BlockModeChoice selection, bool ultraHardOn, const std::optional<QString>& gentleUnavailable) {
  return new ModeCards(ModeCards::Value{
      selection,
      ModeCopy{QStringLiteral("Gentle"),
               QStringLiteral("After a breath, open the app for 5, 10 or 15 minutes, as often as you like. Turn it "
                              "off any time.")},
      ModeCopy{QStringLiteral("Firm"),
               QStringLiteral("A breath is for calm, never a way in. Ending early takes a 3-minute breath.")},
      UltraHardOption{QStringLiteral("Ultra Hard mode: for days you really mean it"),
                      QStringLiteral("No ending early, and Vossa can't be quit while it runs. Deleting Vossa stays "
                                     "possible."),
                      Binding<bool>::constant(ultraHardOn)},
      gentleUnavailable, QStringLiteral("Mode"), [](BlockModeChoice) {}});
}

// Picks the rows first and lays them out afterwards. There are three rows normally and two with
// focusVariant, so the column is never empty, which popoverSamples relies on when it takes the
// first row from the layout.
QWidget* popoverRows(bool focusVariant) {
  using namespace VOSSA_FILE;
  std::vector<QWidget*> rows;
  const auto row = [&rows](const char* title, const char* shortcut) {
    rows.push_back(new PopoverRow({QString::fromUtf8(title), QString::fromUtf8(shortcut), nothing}));
  };
  if (!focusVariant) row("Focus now\u2026", "\u2303\u2325\u2318F");
  row("Open Vossa", "\u2318O");
  row("Settings\u2026", "\u2318,");
  // The rows take the popover's whole width, their shortcuts at its trailing edge.
  auto* column = new QWidget;
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(2);
  // Adding a row to the layout makes column its parent, so deleting column deletes the rows too.
  for (QWidget* item : rows) stack->addWidget(item);
  return column;
}

std::vector<ComponentSample> nowCardSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  // The factory refers to value, a temporary std::function made for this one call. That reference
  // is good only until card returns, so this depends on sample running the factory before it
  // returns. The row and banner helpers below depend on the same.
  const auto card = [&out](const char* id, bool looks, const std::function<NowCard::Value()>& value) {
    out.push_back(sample(id, 476, SampleGround::content, looks, [&value] { return new NowCard(value()); }));
  };
  card("running", true, [] { return deepWorkCard(oneTwelve, "Gentle", "Turn off\u2026"); });
  card("firm", false, [] { return deepWorkCard(oneTwelve, "Firm", "End early\u2026"); });
  card("ultraHard", false, [] {
    NowCard::Value value = deepWorkCard(oneTwelve, "Firm \u00B7 Ultra Hard", "Emergency?");
    value.note = QStringLiteral("Ultra Hard mode: nothing ends it early, and Vossa keeps running until 12:00.");
    return value;
  });
  card("unlock", false, [] {
    NowCard::Value value = deepWorkCard(oneSix, "Gentle", "Turn off\u2026");
    value.unlock = slackOpen();
    return value;
  });
  // Listed in full because deepWorkCard sets the Block's lead, title and 0.4. The sixth value is
  // empty here: the focus lead already brings its own number.
  card("focus", false, [] {
    return NowCard::Value{focusLead(),      QStringLiteral("Focus"), focusDetail,  QStringLiteral("Firm"),
                          act("End early\u2026"), std::nullopt,     std::nullopt, std::nullopt,
                          true};
  });
  // Nothing runs, so there is no mode, and the detail tells what comes next. The final flag is
  // false here and in noBlocks, and true in the cards with a running Block or focus.
  card("nothing", false, [] {
    return NowCard::Value{NowLead::quiet("moon"), QStringLiteral("Nothing running"), nextWindDown, std::nullopt,
                          act("Focus now\u2026"),  std::nullopt,                      std::nullopt, std::nullopt,
                          false};
  });
  card("noBlocks", false, [] {
    return NowCard::Value{NowLead::quiet("shield"),
                          QStringLiteral("No Blocks yet"),
                          QStringLiteral("A Block keeps chosen apps and websites quiet on a schedule."),
                          std::nullopt,
                          act("New Block\u2026"),
                          std::nullopt,
                          std::nullopt,
                          std::nullopt,
                          false};
  });
  return out;
}

std::vector<ComponentSample> nowRowSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  const auto row = [&out](const char* id, const std::function<NowRow::Value()>& value) {
    out.push_back(sample(id, 288, SampleGround::popover, false, [&value] { return new NowRow(value()); }));
  };
  row("running", [] {
    return deepWorkRow(oneTwelve, "Gentle", 0.4, "Deep Work, Gentle, until 12:00, 1 hour 12 minutes left");
  });
  // The progress is left empty while an app is open, so this row has the open Slack line without
  // the 0.4 of the running row.
  row("unlock", [] {
    NowRow::Value value =
        deepWorkRow(oneSix, "Gentle", std::nullopt, "Deep Work, Gentle, until 12:00, 1 hour 6 minutes left");
    value.unlock = slackOpen();
    return value;
  });
  row("focus", [] {
    return NowRow::Value{focusLead(),  QStringLiteral("Focus"), focusDetail, QStringLiteral("Firm"), std::nullopt,
                         std::nullopt, std::nullopt, QStringLiteral("Focus, Firm, until 11:30, 38 minutes left")};
  });
  // The next line carries the Ultra Hard sentence, replacing the Wind Down text that deepWorkRow
  // put there; the card uses its note for this.
  row("ultraHard", [] {
    NowRow::Value value = deepWorkRow(oneTwelve, "Firm \u00B7 Ultra Hard", 0.4,
                                      "Deep Work, Firm, Ultra Hard mode, until 12:00, 1 hour 12 minutes left");
    value.next = QStringLiteral("Ultra Hard mode: nothing ends it early. Vossa keeps running until 12:00.");
    return value;
  });
  row("nothing", [] {
    return NowRow::Value{NowLead::quiet("moon"), QStringLiteral("Nothing running"), nextWindDown, std::nullopt,
                         std::nullopt,           std::nullopt,                      std::nullopt,
                         QStringLiteral("Nothing running")};
  });
  return out;
}

std::vector<ComponentSample> noticeSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  const auto banner = [&out](const char* id, bool looks, const char* symbol, const char* words, const char* fix) {
    out.push_back(sample(id, 476, SampleGround::content, looks, [&] {
      return new NoticeBanner({symbol, QString::fromUtf8(words), act(fix), NoticeStyle::window});
    }));
  };
  banner("browser", true, "globe", "Vossa can\u2019t see Chrome\u2019s tabs, so websites in Chrome aren\u2019t blocked.",
         "Open System Settings");
  banner("accessibility", false, "macwindow",
         "Vossa can\u2019t follow windows, so blocked apps get the full room instead of the veil.",
         "Open System Settings");
  banner("login", false, "moon", "Vossa won\u2019t open when you log in, so your Blocks pause after a restart.",
         "Turn back on");
  // Built without the banner helper, because it has no action and takes the settings style, with
  // 552 in place of 476.
  out.push_back(sample("settingsLocked", 552, SampleGround::content, false, [] {
    return new NoticeBanner(
        {"lock", QStringLiteral("Wind Down is in Ultra Hard mode until 7:00. These settings are locked until then."),
         std::nullopt, NoticeStyle::settings});
  }));
  out.push_back(sample("fixLine", 288, SampleGround::popover, true, [] { return fixLine(); }));
  out.push_back(sample("sidebarFooter", 192, SampleGround::content, false,
                       [] { return new SidebarFooter({QStringLiteral("Chrome needs permission"), act("Fix")}); }));
  return out;
}

std::vector<ComponentSample> toastSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  out.push_back(sample("toast", std::nullopt, SampleGround::content, true,
                       [] { return new Toast({QStringLiteral("Deep Work updated. Active until 12:00.")}); }));
  out.push_back(sample("stayedOff", std::nullopt, SampleGround::content, false,
                       [] { return new Toast({QStringLiteral("Nice. That's 3 today.")}); }));
  return out;
}

std::vector<ComponentSample> modeCardsSamples() {
  using namespace VOSSA_FILE;
  // Each call makes new cards. The same maker serves firm, narrow and both halves of hoverFocus,
  // and a widget can sit in only one parent at a time.
  const auto firm = [] { return sampleModeCards(BlockModeChoice::firm, false, std::nullopt); };
  std::vector<ComponentSample> out;
  out.push_back(sample("firm", 512, SampleGround::content, true, firm));
  out.push_back(sample("firmUltraHard", 512, SampleGround::content, false,
                       [] { return sampleModeCards(BlockModeChoice::firm, true, std::nullopt); }));
  out.push_back(sample("gentle", 512, SampleGround::content, false,
                       [] { return sampleModeCards(BlockModeChoice::gentle, false, std::nullopt); }));
  // The one sample with a reason against Gentle: while Deep Work runs as Firm, a change may only
  // make it stricter.
  out.push_back(sample("firmRunning", 512, SampleGround::content, false, [] {
    return sampleModeCards(BlockModeChoice::firm, false,
                           QStringLiteral("Deep Work is Firm until 12:00. You can make it stricter, not lighter."));
  }));
  out.push_back(sample("hoverFocus", 512, SampleGround::content, false, [&firm] {
    auto* stack = new QWidget;
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(12);
    layout->addWidget(preview(firm(), InteractionPreview::hover));
    layout->addWidget(preview(firm(), InteractionPreview::focused));
    return stack;
  }));
  out.push_back(sample("narrow", 360, SampleGround::content, false, firm));
  return out;
}

std::vector<ComponentSample> popoverSamples() {
  using namespace VOSSA_FILE;
  // A maker and not a shared widget, because the running popover and the one with the problem line
  // each take a row as their own.
  const auto runningRow = [] {
    return new NowRow(deepWorkRow(oneTwelve, "Gentle", 0.4, "Deep Work, Gentle, until 12:00, 1 hour 12 minutes left"));
  };
  std::vector<ComponentSample> out;
  out.push_back(sample("rows", 288, SampleGround::popover, false, [] {
    QWidget* rows = popoverRows(false);
    // Item 0 is the "Focus now…" row, because popoverRows(false) adds it first; with true it would
    // be "Open Vossa".
    preview(rows->layout()->itemAt(0)->widget(), InteractionPreview::hover);
    return rows;
  }));
  out.push_back(sample("running", std::nullopt, SampleGround::content, true,
                       [&runningRow] { return new PopoverContent(popoverBody(runningRow(), false)); }));
  out.push_back(sample("fix", std::nullopt, SampleGround::content, false, [&runningRow] {
    std::vector<QWidget*> parts = popoverBody(runningRow(), false);
    // Appended after popoverBody returns, so the problem line comes last, after the rows.
    parts.push_back(fixLine());
    return new PopoverContent(parts);
  }));
  out.push_back(sample("focusUltraHard", std::nullopt, SampleGround::content, false, [] {
    auto* row = new NowRow({focusLead(), QStringLiteral("Focus"), focusDetail, QStringLiteral("Firm \u00B7 Ultra Hard"),
                            std::nullopt, std::nullopt, std::nullopt,
                            QStringLiteral("Focus, Firm, Ultra Hard mode, until 11:30, 38 minutes left")});
    // Passing true drops the "Focus now…" row, as a focus is already running, and leaves two rows
    // before the footer.
    std::vector<QWidget*> parts = popoverBody(row, true);
    parts.push_back(new PopoverFooter(
        {QStringLiteral("Ultra Hard mode: nothing ends it early. Vossa keeps running until 11:30.")}));
    return new PopoverContent(parts);
  }));
  return out;
}

}  // namespace ComponentSamples

}  // namespace vossa::design
