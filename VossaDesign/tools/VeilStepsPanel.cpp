// The design sheet's picture of the pause steps: the chips in every state (mood and open-for,
// selected or not, at rest, hovered, pressed and focused, and at two bigger-text steps), then every
// step (picker, player, check-in, ended, resting) on the veil, tab and room scales, each on its
// surface, in the light appearance over the dark one. Drawn at one device pixel per point: the
// whole sheet is large.

#include <VossaDesign/Environment.h>
#include <VossaDesign/LengthTile.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Tokens.h>
#include <VossaDesign/VeilScale.h>
#include <VossaDesign/VeilSteps.h>

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

// Makes a label without a parent; the layout it joins hands it to a widget. Bold also raises the
// size from 12 to 15 pixels, which suits the appearance and scale titles. The colour comes from
// the dark flag, as there is no tree to read it from yet.
QLabel* note(const QString& words, bool dark, bool bold = false) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setText(words);
  QFont font = label->font();
  font.setPixelSize(bold ? 15 : 12);
  font.setBold(bold);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Palette::textSecondary.color(dark, false, false));
  label->setPalette(palette);
  return label;
}

// A pause surface around one step: the rounded veil surface, or the room's scrim and light.
class Surface final : public QWidget {
 public:
  // The layout makes the step a child of this surface, so the surface deletes it. The veil scale
  // set here is a starting value, which panel() replaces on the same widget.
  Surface(QWidget* step, bool room) : room_(room) {
    setEnvironmentEntry(this, vossaVeilScale, VeilScale::veil);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(36, 32, 36, 32);
    box->addWidget(step, 0, Qt::AlignHCenter);
  }

 protected:
  // Reads the environment at paint time, when the surface is already in the tree, so the
  // appearance set on the root applies. In the room the scrim goes down first and the light is
  // painted over it.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const EnvironmentValues e = environment(this);
    if (room_) {
      RoomScrim::paint(p, QRectF(rect()), e);
      VeilLight::paint(p, QRectF(rect()), VeilLight::Placement::room, e);
    } else {
      VeilSurface::paint(p, QRectF(rect()), Tokens::Radius::macRadiusWindow, e);
    }
  }

 private:
  // Chooses the painting alone; the sizes follow the scale entry set on the surface.
  bool room_;
};

// Builds each option's texts from its minutes and its place in the list: the second becomes 3, "3
// min", "Reset", "2" and "3 minutes".
std::vector<LengthOption> lengths() {
  std::vector<LengthOption> options;
  const std::pair<int, const char*> all[] = {{1, "Breath"}, {3, "Reset"}, {5, "Longer calm"}};
  for (std::size_t i = 0; i < 3; ++i)
    options.push_back({all[i].first, QStringLiteral("%1 min").arg(all[i].first), QString::fromUtf8(all[i].second),
                       QString::number(i + 1), QStringLiteral("%1 minutes").arg(all[i].first)});
  return options;
}

// Shared by the picker and the ended step, which differ in the two button texts. The key hints are
// fixed and both callbacks do nothing, as the sheet is only painted.
VeilActions::Value actions(const QString& primary, std::optional<QString> secondary) {
  return {primary,
          QStringLiteral("↩︎"),
          std::move(secondary),
          QStringLiteral("esc"),
          true,
          std::nullopt,
          std::nullopt,
          [] {},
          [] {}};
}

// Returns makers instead of widgets, because a widget can have one parent and each scale needs its
// own copy. The order must match stepNames in panel(). The tile size is captured by value, so a
// maker stays valid after this function returns; the caller must give each widget it makes a
// parent.
std::vector<std::function<QWidget*()>> steps(LengthTileSize tile) {
  return {
      [tile] {
        return new VeilPicker({{QStringLiteral("Take a breath first"),
                                QStringLiteral("Slack is blocked by Deep Work until 12:00."), OrbPose::rest},
                               {lengths(), 3, tile, QStringLiteral("Length"), [](int) {}},
                               actions(QStringLiteral("Begin"), QStringLiteral("Not now"))});
      },
      [] {
        return new VeilPlayer({0.35, OrbPose::inhaled, QStringLiteral("Breathe in"), 1.0,
                               QStringLiteral("Let the shoulders drop. Nothing needs you for a minute."),
                               QStringLiteral("2 of 5 breaths")});
      },
      [] {
        std::vector<MoodOption> moods{{QStringLiteral("calm"), QStringLiteral("Calm")},
                                      {QStringLiteral("tense"), QStringLiteral("Tense")},
                                      {QStringLiteral("tired"), QStringLiteral("Tired")}};
        std::vector<OpenLength> open{{5, QStringLiteral("5 min"), QStringLiteral("Open for 5 minutes")},
                                     {10, QStringLiteral("10 min"), QStringLiteral("Open for 10 minutes")},
                                     {15, QStringLiteral("15 min"), QStringLiteral("Open for 15 minutes")}};
        // The chosen values match the second entry of each list: "tense" is the key of "Tense",
        // and 10 the minutes of "10 min".
        return new VeilCheckIn({QStringLiteral("How do you feel now?"),
                                MoodPicker::Value{moods, QStringLiteral("tense"), QStringLiteral("Mood"), nullptr},
                                QStringLiteral("Stay off Slack"), [] {},
                                OpenForChips::Value{QStringLiteral("Open for"), open, 10, nullptr},
                                QStringLiteral("Firm mode: it stays blocked until 12:00."), std::nullopt});
      },
      [] {
        return new VeilEnded({QStringLiteral("Your 10 minutes are up"),
                              QStringLiteral("Slack is blocked again until 12:00."),
                              actions(QStringLiteral("Breathe again"), QStringLiteral("Close Slack"))});
      },
      [] {
        return new VeilResting(
            {QStringLiteral("Slack is resting"), QStringLiteral("Blocked by Deep Work until 12:00.")});
      },
  };
}

// Lays out chip kinds as rows and states as columns. Row 0 holds the state names and column 0 the
// kind names, so the chips start at cell (1, 1).
QWidget* chipGrid(bool dark) {
  auto* grid = new QWidget;
  auto* cells = new QGridLayout(grid);
  cells->setHorizontalSpacing(18);
  cells->setVerticalSpacing(10);
  struct Column {
    const char* name;
    InteractionPreview preview;
    bool pressed;
    int steps;
  };
  // Pressed has no preview of its own here: it is a flag passed to the button. The two loops below
  // and the stretch column count these five entries by hand, so a new state means changing all
  // three.
  const Column columns[] = {{"at rest", InteractionPreview::none, false, 0},
                            {"hover", InteractionPreview::hover, false, 0},
                            {"pressed", InteractionPreview::none, true, 0},
                            {"focused", InteractionPreview::focused, false, 0},
                            {"2 bigger steps", InteractionPreview::none, false, 2}};
  for (int c = 0; c < 5; ++c) cells->addWidget(note(columns[c].name, dark), 0, c + 1, Qt::AlignHCenter);
  const std::tuple<const char*, ChipButtonStyle> rows[] = {
      {"mood", {false, ChipButtonStyle::moodHeight, ChipButtonStyle::Kind::mood}},
      {"mood, selected", {true, ChipButtonStyle::moodHeight, ChipButtonStyle::Kind::mood}},
      {"open-for", {false, ChipButtonStyle::openHeight, ChipButtonStyle::Kind::open}},
      {"open-for, last used", {true, ChipButtonStyle::openHeight, ChipButtonStyle::Kind::open}}};
  int r = 1;
  for (const auto& [name, style] : rows) {
    cells->addWidget(note(name, dark), r, 0, Qt::AlignVCenter);
    for (int c = 0; c < 5; ++c) {
      auto* holder = new QWidget;
      // A fixed cell keeps the grid even, whatever size the chip inside it takes.
      holder->setFixedSize(130, 56);
      // Both entries are set before the chip is made, so its size hint counts the bigger text
      // steps.
      setVossaInteractionPreview(holder, columns[c].preview);
      setVossaBiggerText(holder, BiggerText(columns[c].steps));
      const QString label =
          style.kind == ChipButtonStyle::Kind::mood ? QStringLiteral("Tense") : QStringLiteral("10 min");
      auto* chip = new ChipButton({label, style, [] {}}, holder);
      // Shows the pressed look without any mouse event.
      chip->setDown(columns[c].pressed);
      const QSize s = chip->sizeHint();
      // No layout manages the chip, so it is centred by hand: a hint of 70 x 32 in the 130 x 56
      // holder lands at (30, 12).
      chip->setGeometry((holder->width() - s.width()) / 2, (holder->height() - s.height()) / 2, s.width(), s.height());
      cells->addWidget(holder, r, c + 1);
    }
    ++r;
  }
  // Column 6 is the empty one after the five states. It takes the spare width, which keeps the
  // chips together on the left.
  cells->setColumnStretch(6, 1);
  return grid;
}

// Builds the chips and the table of steps for one appearance under a root that is never shown on
// screen. The root is a local, so the whole tree is deleted once the image is made.
QImage panel(bool dark) {
  QWidget root;
  root.setAttribute(Qt::WA_DontShowOnScreen);
  setColorScheme(&root, dark ? ColorScheme::dark : ColorScheme::light);
  setVossaSystemTextScale(&root, 1.0);
  auto* outer = new QVBoxLayout(&root);
  outer->setContentsMargins(16, 12, 16, 24);
  outer->setSpacing(14);
  outer->addWidget(note(dark ? "dusk (dark)" : "dawn (light)", dark, true));
  outer->addWidget(chipGrid(dark));

  auto* table = new QGridLayout;
  table->setHorizontalSpacing(24);
  table->setVerticalSpacing(20);
  // Joining the outer layout while still empty lets the table give each widget added later the
  // root as its parent at once.
  outer->addLayout(table);
  outer->addStretch(1);
  // Read by the index of the maker, so it needs a name for each step, in the order steps() returns
  // them.
  const char* stepNames[] = {"picker", "player", "check-in", "ended", "resting"};
  const std::tuple<const char*, VeilScale, bool> scales[] = {
      {"veil", VeilScale::veil, false}, {"tab", VeilScale::tab, false}, {"room", VeilScale::room, true}};
  for (int c = 0; c < 3; ++c) {
    const auto& [name, scale, room] = scales[c];
    table->addWidget(note(name, dark, true), 0, c + 1, Qt::AlignLeft);
    // Asked for again per scale, because the picker's maker is bound to that scale's tile size.
    const auto makers = steps(scale.tile);
    for (std::size_t s = 0; s < makers.size(); ++s) {
      // The step names fill column 0 once, during the first scale's pass; the scales themselves
      // take columns 1 to 3.
      if (c == 0) table->addWidget(note(stepNames[s], dark), static_cast<int>(s) + 1, 0, Qt::AlignTop);
      auto* surface = new Surface(makers[s](), room);
      // Replaces the veil entry from the constructor, so the step inside is laid out at this
      // column's scale.
      setEnvironmentEntry(surface, vossaVeilScale, scale);
      // The 72 is the surface's left and right margins of 36 each: a column width of 400 gives a
      // minimum of 472 and leaves the step its full 400.
      surface->setMinimumWidth(static_cast<int>(scale.columnWidth) + 72);
      // The alignment keeps a short surface at its own height instead of stretching it to the
      // tallest one in its row.
      table->addWidget(surface, static_cast<int>(s) + 1, c + 1, Qt::AlignTop | Qt::AlignLeft);
    }
  }
  root.show();
  QApplication::processEvents();
  // Fits the root to its contents once the first event pass has settled them; the pass after it
  // delivers the resulting layout changes before painting.
  root.adjustSize();
  QApplication::processEvents();
  QImage image(root.size(), QImage::Format_ARGB32_Premultiplied);
  // The root's own background is not part of DrawChildren, so it is filled in here.
  image.fill(Palette::bg.color(dark, false, false));
  root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

}  // namespace VOSSA_FILE
}  // namespace

// Needs a running QApplication, as the panels are widgets. Where one panel is narrower, white
// remains at its right: widths of 1500 and 1480 leave a strip of 20.
QImage veilStepsSheet() {
  const QImage light = VOSSA_FILE::panel(false);
  const QImage dark = VOSSA_FILE::panel(true);
  QImage image(std::max(light.width(), dark.width()), light.height() + dark.height(),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.drawImage(0, 0, light);
  // With one pixel per point the light panel's height is the offset as it stands, with no division
  // by a pixel ratio.
  p.drawImage(0, light.height(), dark);
  return image;
}
