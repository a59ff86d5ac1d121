#pragma once
// The main window's Breathe section: pick a length and begin a guided breath, which opens in the
// breathe window; the breathing options (voice, sound, captions), the breathe-break reminder, and
// the last few breaths with when, what and where each was started.
//
// The section keeps no state of its own. Everything it shows is read from the app model's
// settings, events and clock; everything the user changes is written at once through
// AppModel::update. Begin is the only other action: Router::show with the breathe window and the
// session of the stored style and length. The style is shown, not chosen: the breathe window
// remembers the last one it began.
//
// Layout: `BreatheSectionLayout::of(window width, text-size steps)`, a value; the widgets only
// apply it. From a 1280-wide main window the paddings, the orb and its top space are the large
// ones, and the two columns (begin, options) stand side by side unless the text is bigger by 2
// steps or more, in which case they stack and keep the large sizes.
//
// RecentBreaths::rows(model, limit) builds the recent card's rows without widgets: the breath
// records, newest first, with the time of day for today, "Yesterday", else the short weekday in
// the environment's locale and calendar; the length and style; and where the breath was started
// (for a breath of the pause, the name of what was reached for when a reach with a target
// happened at or before the breath began and less than 120 s before it).
//
// Keys: Return (or Enter) presses Begin, the window's default button, while the section shows,
// wherever the keyboard focus is in its window; the length tiles show no key hints and take no
// digit keys here.
//
// Names: rows(for:limit:) is rows(model, limit). Main thread only; every constructor asserts it.
// The model and the router must outlive the view.

#include <VossaDesign/BiggerText.h>

#include <DomainModel/Breathing.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <QWidget>

#include <string>
#include <vector>

class QBoxLayout;

namespace vossa::appcore {
class AppModel;
class Router;
}  // namespace vossa::appcore

namespace vossa::design {
class CapsuleButton;
class LengthTilePicker;
class Orb;
class RoleText;
class VossaSwitch;
}  // namespace vossa::design

namespace vossa::features {

namespace RecentBreaths {

struct Row {
  std::string when;    // "07:40", "Yesterday", "Mon"
  std::string what;    // "3 min · Reset"
  std::string source;  // "Breathe now", "From Mailbox", "After a reach"
  friend bool operator==(const Row&, const Row&) = default;
};

// How long before a breath of the pause its reach may have happened to be named as its source.
inline constexpr double reachWindow = 120;
// The rows the recent card asks for.
inline constexpr int cardLimit = 4;

// At most `limit` rows (none for a limit below 1), newest first. A breath whose start is no number
// comes last, with no `when`.
std::vector<Row> rows(const appcore::AppModel& model, int limit);

}  // namespace RecentBreaths

// The section's measures for a main window width and the text-size steps.
struct BreatheSectionLayout {
  static constexpr double wideWindow = 1280;
  static constexpr double optionsWidth = 380;
  static constexpr double rowSpacing = 32;    // between the columns side by side
  static constexpr double stackSpacing = 24;  // between the stacked columns
  static constexpr double beginSpacing = 20;  // between the begin column's items
  static constexpr double cardSpacing = 14;   // between the option cards
  static constexpr double cardRadius = 16;

  bool wide;
  bool twoColumns;
  double side;    // left and right padding
  double top;
  double bottom;
  double orbSize;
  double orbTop;  // space above the orb

  static BreatheSectionLayout of(double windowWidth, design::BiggerText bigger);
  friend bool operator==(const BreatheSectionLayout&, const BreatheSectionLayout&) = default;
};

class BreatheOptionsCard;
class RecentBreathsCard;

class BreatheSectionView final : public QWidget {
 public:
  BreatheSectionView(appcore::AppModel& model, appcore::Router& router, QWidget* parent = nullptr);
  ~BreatheSectionView() override;

  const BreatheSectionLayout& currentLayout() const { return layout_; }

  // The parts, for tests and pictures.
  design::Orb* orb() const { return orb_; }
  design::RoleText* title() const { return title_; }
  design::RoleText* detail() const { return detail_; }
  design::LengthTilePicker* tiles() const { return tiles_; }
  design::CapsuleButton* begin() const { return begin_; }
  BreatheOptionsCard* options() const { return options_; }
  QWidget* breakCard() const { return breakCard_; }
  design::VossaSwitch* breakSwitch() const { return breakSwitch_; }
  RecentBreathsCard* recent() const { return recent_; }
  // The begin and options columns.
  QWidget* beginColumn() const { return beginColumn_; }
  QWidget* optionsColumn() const { return optionsColumn_; }

  // What a tile does when chosen: stores its length; an id that is no length changes nothing.
  void chooseTile(int id);
  // What Begin does: asks for the breathe window on the stored style and length.
  void beginBreath();

 protected:
  bool event(QEvent* event) override;

 private:
  void scheduleRedraw();
  void redraw();
  void applyLayout();

  appcore::AppModel& model_;
  appcore::Router& router_;
  BreatheSectionLayout layout_;
  QWidget* page_;
  QBoxLayout* columns_;
  QWidget* beginColumn_;
  QWidget* optionsColumn_;
  design::Orb* orb_;
  QWidget* orbSpace_;
  design::RoleText* title_;
  design::RoleText* detail_;
  design::LengthTilePicker* tiles_;
  design::CapsuleButton* begin_;
  BreatheOptionsCard* options_;
  QWidget* breakCard_;
  design::VossaSwitch* breakSwitch_;
  RecentBreathsCard* recent_;
  bool pending_ = false;
  std::vector<Connection> connections_;
  LifetimeToken alive_;
};

// Voice and sound pop-ups and the captions switch, over the model's settings.
class BreatheOptionsCard final : public QWidget {
 public:
  explicit BreatheOptionsCard(appcore::AppModel& model, QWidget* parent = nullptr);
  ~BreatheOptionsCard() override;

  QWidget* voice() const { return voice_; }
  QWidget* sound() const { return sound_; }
  design::VossaSwitch* captions() const { return captions_; }

  // The captions switch was flipped: on stores "when no headphones", off stores "off".
  void setCaptions(bool on);
  // Shows the model's settings again.
  void refresh();

 private:
  appcore::AppModel& model_;
  QWidget* voice_;
  QWidget* sound_;
  design::VossaSwitch* captions_;
};

// The recent breaths: a title, then the rows of RecentBreaths::rows (at most four) with a line
// between two of them, or the line saying breaths will show here.
class RecentBreathsCard final : public QWidget {
 public:
  explicit RecentBreathsCard(const appcore::AppModel& model, QWidget* parent = nullptr);
  ~RecentBreathsCard() override;

  const std::vector<RecentBreaths::Row>& shownRows() const { return rows_; }
  // The row entries and the separating lines shown now, in order.
  const std::vector<QWidget*>& entries() const { return entries_; }
  const std::vector<QWidget*>& separators() const { return separators_; }
  design::RoleText* emptyLine() const { return empty_; }  // shown only without rows

  // Builds the rows again; the entries are made anew only when the rows changed.
  void refresh();

 private:
  const appcore::AppModel& model_;
  QWidget* list_;
  QWidget* emptyBox_;
  design::RoleText* empty_;
  std::vector<RecentBreaths::Row> rows_;
  std::vector<QWidget*> entries_;
  std::vector<QWidget*> separators_;
  bool made_ = false;
};

}  // namespace vossa::features
