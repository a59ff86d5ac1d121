#pragma once
// The component gallery: one scrolling view that shows the colour palette and then every design
// component with fixed sample data, in named groups. A header bar filters the groups by name and
// forces, for the samples only, a bigger-text step and three accessibility adaptations, so a
// developer sees each component under them without changing the desktop's settings. No screen of
// the application shows it; `vossa-gallery` (tools/) shows it in a window of its own.
//
// The sample model: `ComponentSamples::groups()` builds the groups anew on every call (nothing is
// cached), each sample's view made once when the sample is made. The gallery's texts are fixed
// English, shown as written and never looked up in the text catalogue. Every action of a sample
// does nothing and every binding it passes is constant: the samples show states, never change them.
//
// Main thread only.

#include <VossaDesign/Accessibility.h>
#include <VossaDesign/BiggerText.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vossa::design {

class AppIcon;
enum class BlockModeChoice;
struct LengthOption;
struct OrbPose;
struct TodayNumber;

// What a sample is drawn on: the window's background, the menu-bar popover's fill, the veil's fill.
enum class SampleGround { content, popover, veil };

// One sample of a group. Its view is built once, when the sample is made, and owned by the sample
// until a gallery section takes it. Move-only, like the view it owns.
class ComponentSample {
 public:
  // Every argument is given: `view` is called once, here.
  ComponentSample(QString id, std::optional<double> width, SampleGround ground, bool accessibilityLooks,
                  const std::function<QWidget*()>& view);
  ComponentSample(ComponentSample&&) noexcept;
  ComponentSample& operator=(ComponentSample&&) noexcept;
  ~ComponentSample();

  // The sample's name: shown above it, unique within its group only.
  const QString& id() const { return id_; }
  // The width the view is laid out at; none: its own ideal width.
  std::optional<double> width() const { return width_; }
  SampleGround ground() const { return ground_; }
  // Marks the samples worth looking at under the accessibility toggles; the gallery draws every
  // sample the same way whatever it holds.
  bool accessibilityLooks() const { return accessibilityLooks_; }
  // The component; null once taken.
  QWidget* view() const { return view_.get(); }
  std::unique_ptr<QWidget> takeView() { return std::move(view_); }

 private:
  QString id_;
  std::optional<double> width_;
  SampleGround ground_;
  bool accessibilityLooks_;
  std::unique_ptr<QWidget> view_;
};

// A named, ordered list of samples; the name is the section's title and what the filter matches.
class SampleGroup {
 public:
  SampleGroup(QString id, std::vector<ComponentSample> samples);

  const QString& id() const { return id_; }
  const std::vector<ComponentSample>& samples() const { return samples_; }
  std::vector<ComponentSample>& samples() { return samples_; }

 private:
  QString id_;
  std::vector<ComponentSample> samples_;
};

namespace ComponentSamples {

// The gallery's 23 groups in display order, built anew on every call.
std::vector<SampleGroup> groups();

// The samples of the control groups, in order, made anew on every call.
std::vector<ComponentSample> orbSamples();
std::vector<ComponentSample> buttonSamples();
std::vector<ComponentSample> chipSamples();
std::vector<ComponentSample> lengthTileSamples();
std::vector<ComponentSample> numbersSamples();

// The content of the single-sample groups, which `groups()` places in their outer stacks: the three
// surface cards ("groundAndCards"), the keycaps and shortcut glyph ("keys"), one row of the type
// scale per role ("roles").
std::vector<QWidget*> surfaceCards();
std::vector<QWidget*> keysRow();
QWidget* typeRoleRow(MacTypeRole role);
// The sentence a type-scale row shows in its role.
QString roleSampleText(MacTypeRole role);
// The three breath lengths of the length-tile samples: 1, 3 and 5 minutes.
std::vector<LengthOption> sampleLengthOptions();
// Today's numbers of the samples, with values and in their first-day form (no values).
std::vector<TodayNumber> sampleTodayNumbers(bool firstDay);

// The samples of the row groups: Block rows, list rows and settings, in order, made anew on every
// call; and the list editor's rows, the view of the single sample "apps".
std::vector<ComponentSample> blockRowSamples();
std::vector<ComponentSample> listRowSamples();
std::vector<ComponentSample> settingsSamples();
QWidget* listEditorRows();
// Six application icons of 64 x 64 pixels, drawn anew on every call: each sample application's own
// icon where it is installed, else the generic application icon.
std::vector<AppIcon> sampleAppIcons();

// The samples of the Today groups: now cards, now rows, notices, toasts, mode cards and popover
// bodies, in order, made anew on every call.
std::vector<ComponentSample> nowCardSamples();
std::vector<ComponentSample> nowRowSamples();
std::vector<ComponentSample> noticeSamples();
std::vector<ComponentSample> toastSamples();
std::vector<ComponentSample> modeCardsSamples();
std::vector<ComponentSample> popoverSamples();
// The Gentle and Firm cards with the Ultra Hard option, as the Today samples show them.
QWidget* sampleModeCards(BlockModeChoice selection, bool ultraHardOn, const std::optional<QString>& gentleUnavailable);
// The popover's rows, 2 pt apart: "Focus now…" (left out of the focus variant), "Open Vossa",
// "Settings…".
QWidget* popoverRows(bool focusVariant);

// The samples of the veil groups: the picker, the player, the check-in, the other veil states and
// the room, in order, made anew on every call.
std::vector<ComponentSample> veilPickerSamples();
std::vector<ComponentSample> veilPlayerSamples();
std::vector<ComponentSample> veilCheckInSamples();
std::vector<ComponentSample> veilOtherSamples();
std::vector<ComponentSample> roomSamples();
// The pause's first step over a blocked Slack, gentle or firm.
QWidget* sampleVeilPicker(bool firm);
// The check-in after a breath, gentle (with the open-for chips) or firm, with a mood picked or none.
QWidget* sampleVeilCheckIn(bool firm, const std::optional<QString>& mood);
// The orb's pose at a point of a breath: the breath curve's value there, clamped to 0...1, mixes
// the exhaled pose into the inhaled one.
OrbPose sampleBreathPose(double at);

}  // namespace ComponentSamples

// The palette as the gallery shows it: every entry of `Palette::all`, then one "block-<tone>" per
// identity tone, 37 swatches; made once per process.
struct GallerySwatch {
  std::string_view name;
  VossaColor color;
};
const std::vector<GallerySwatch>& gallerySwatches();

// The group ids the gallery shows for a filter: all for an empty filter, else those containing the
// filter when case does not count, by the current locale's rules. The filter is not trimmed, and only
// group ids are matched.
std::vector<QString> filteredGroupIds(const std::vector<SampleGroup>& groups, const QString& filter);

class ComponentGallery : public QWidget {
 public:
  static constexpr int smallestWidth = 820;
  static constexpr int smallestHeight = 560;
  static constexpr int filterMaximumWidth = 180;
  static constexpr double samplePadding = 16;
  static constexpr double sampleRadius = 16;

  explicit ComponentGallery(QWidget* parent = nullptr);
  ~ComponentGallery() override;

  // The state the header bar edits.
  BiggerText bigger() const { return bigger_; }
  // Stores `BiggerText(steps)`: clamped to 0...4.
  void setBiggerSteps(int steps);
  const QString& filter() const { return filter_; }
  void setFilter(const QString& filter);
  void setIncreaseContrast(bool on);
  void setReduceTransparency(bool on);
  void setReduceMotion(bool on);
  // The record the samples see: the three toggles, and never a personal accent.
  VossaAccessibility samplesAccessibility() const;

  // The ids of the groups shown for the current filter, in order.
  std::vector<QString> filteredGroups() const;
  // The group sections built so far, in order (built as they are scrolled near).
  std::vector<QWidget*> builtSections() const;
  // The titles of the sections built so far.
  std::vector<QString> builtSectionTitles() const;
  // Builds every section still waiting (a picture of the whole content).
  void buildAllSections();
  // The whole scrolled column (the palette and every shown section, all built) as one picture at
  // `pixelRatio` device pixels per point, on the samples' background. The gallery must be shown
  // (offscreen will do).
  QImage captureContent(int pixelRatio = 2);

  // The parts of the window.
  QWidget* headerBar() const { return header_; }
  QLineEdit* filterField() const { return filterField_; }
  QLabel* stepperLabel() const { return stepperLabel_; }
  QToolButton* stepperDown() const { return stepDown_; }
  QToolButton* stepperUp() const { return stepUp_; }
  QCheckBox* increaseContrastToggle() const { return contrast_; }
  QCheckBox* reduceTransparencyToggle() const { return transparency_; }
  QCheckBox* reduceMotionToggle() const { return motion_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // The scrolled column: the palette, then the sections.
  QWidget* content() const { return content_; }
  // The names of the palette's swatches, in order.
  std::vector<QString> swatchNames() const;

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setToggle(bool& flag, QCheckBox* box, bool on);
  void applyOverrides();
  void updateStepper();
  void rebuildSections();
  void buildSectionsNearView();

  BiggerText bigger_;
  bool increaseContrast_ = false;
  bool reduceTransparency_ = false;
  bool reduceMotion_ = false;
  QString filter_;

  QWidget* header_ = nullptr;
  QLineEdit* filterField_ = nullptr;
  QLabel* stepperLabel_ = nullptr;
  QToolButton* stepDown_ = nullptr;
  QToolButton* stepUp_ = nullptr;
  QCheckBox* contrast_ = nullptr;
  QCheckBox* transparency_ = nullptr;
  QCheckBox* motion_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QWidget* palette_ = nullptr;
  std::vector<QWidget*> sections_;
  // The groups whose sections are not built yet, in order.
  std::vector<SampleGroup> waiting_;
};

}  // namespace vossa::design
