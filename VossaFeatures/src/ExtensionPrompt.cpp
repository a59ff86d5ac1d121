/*
 * Guides the user through adding the extension to one browser and reports a single outcome to a
 * callback. The function at the end returns a closure that builds and opens such a dialog per call
 * and translates its outcome for the script host. Both answer buttons, a rejected dialog and a
 * connection from the same browser meet in finish(), which gives up the callback before calling
 * it; the destructor answers for a dialog that goes away unanswered. A window named beforehand is
 * held in one shared slot and used up by the next prompt as its parent.
 */
#include <VossaFeatures/ExtensionPrompt.h>

#include <VossaFeatures/SheetScaffold.h>

#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Typography.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace vossa::features {

namespace Prompt = copy::Copy::ExtensionPrompt;
namespace Palette = design::Palette;
using design::MacTypeRole;
using design::RoleText;

namespace {
namespace VOSSA_FILE {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A step's number on a disc of `surface2`, part of the step's one element.
class NumberDisc final : public QWidget {
 public:
  explicit NumberDisc(int number) : number_(QString::number(number)) {
    const int side = static_cast<int>(ExtensionPrompt::numberSide);
    setFixedSize(side, side);
    // Keeps the number from being an accessible element of its own beside the sentence.
    design::setAccessibilityHidden(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::surface2.resolve(this));
    painter.drawEllipse(QRectF(rect()));
    painter.setFont(design::metrics(MacTypeRole::callout, this).font(design::FontWeight::semibold));
    painter.setPen(Palette::textSecondary.resolve(this));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, number_);
  }
  bool event(QEvent* e) override {
    // Colours and font are looked up at paint time, so a repaint is enough to follow a change; the
    // side is fixed and never needs measuring again.
    if (e->type() == design::EnvironmentChangeEvent::eventType()) update();
    return QWidget::event(e);
  }

 private:
  QString number_;
};

// One numbered step: the disc, then its sentence, wrapped, on the sentence's first line.
QWidget* step(int number, const QString& sentence) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("extensionPrompt.step%1").arg(number));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  line->addWidget(new NumberDisc(number), 0, Qt::AlignTop);
  line->addWidget(sheetText(MacTypeRole::body, Palette::textPrimary, sentence), 1);
  design::setAccessibleElement(row, design::AccessibleElement::combining());
  return row;
}

// The path as it stands, with a break allowed after each "/" so a long one wraps inside the width.
QString breakablePath(const std::string& path) {
  QString out = qs(path);
  // U+200B has no width, so the text looks the same but can break after a slash. The result is for
  // display only: as a path it would name another folder, which is why the button below starts
  // from the untouched port value.
  out.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
  return out;
}

// One slot shared by setRequestingWindow() and takeRequestingWindow(). The QPointer turns null by
// itself if the window is destroyed before a prompt takes it.
QPointer<QWidget>& requestingWindow() {
  static QPointer<QWidget> window;
  return window;
}

}  // namespace VOSSA_FILE
}  // namespace

ExtensionPrompt::ExtensionPrompt(blocking::KnownBrowser browser, Ports ports, std::function<void(Outcome)> answer,
                                 QWidget* parent)
    : QDialog(parent), browser_(std::move(browser)), ports_(std::move(ports)), answer_(std::move(answer)) {
  using VOSSA_FILE::qs;
  setObjectName(QStringLiteral("extensionPrompt"));
  // Nobody keeps a pointer to the dialog once it is open, so closing it has to free it.
  setAttribute(Qt::WA_DeleteOnClose);
  // Window modality blocks the parent's window, which needs a parent; without one the whole
  // application is held instead.
  setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  // Read from the member, because the parameter of the same content has already been moved from.
  const std::string& name = browser_.name;
  setWindowTitle(qs(Prompt::title(name)));

  auto content = std::make_unique<QWidget>();
  QVBoxLayout* body = sheetColumn(content.get(), SheetScaffold::bodySpacing);
  auto* steps = new QWidget;
  QVBoxLayout* stepColumn = sheetColumn(steps, stepSpacing);
  stepColumn->addWidget(VOSSA_FILE::step(1, qs(Prompt::stepOne(name))));
  stepColumn->addWidget(VOSSA_FILE::step(2, qs(Prompt::stepTwo())));
  stepColumn->addWidget(VOSSA_FILE::step(3, qs(Prompt::stepThree())));
  body->addWidget(steps);

  auto* folderBlock = new QWidget;
  folderBlock->setObjectName(QStringLiteral("extensionPrompt.folderBlock"));
  QVBoxLayout* folderColumn = sheetColumn(folderBlock, SheetScaffold::titleSpacing);
  folderColumn->addWidget(sheetText(MacTypeRole::subheadline, Palette::textSecondary, qs(Prompt::folderLabel())));
  folder_ = sheetText(MacTypeRole::callout, Palette::textPrimary, VOSSA_FILE::breakablePath(ports_.extensionFolder));
  folder_->setObjectName(QStringLiteral("extensionPrompt.folder"));
  folderColumn->addWidget(folder_);
  design::setAccessibleElement(folderBlock, design::AccessibleElement::combining());
  body->addWidget(folderBlock);
  body->addWidget(sheetText(MacTypeRole::callout, Palette::textSecondary, qs(Prompt::closesItself())));

  showFolder_ = new design::BorderedButton(design::BorderedButton::ControlSize::large, MacTypeRole::body,
                                           design::FontWeight::regular);
  showFolder_->setLabel(qs(Prompt::showFolder()));
  showFolder_->setObjectName(QStringLiteral("extensionPrompt.showFolder"));
  connect(showFolder_, &QAbstractButton::clicked, this, [this] {
    if (ports_.open) ports_.open(QUrl::fromLocalFile(qs(ports_.extensionFolder)).toString(QUrl::FullyEncoded).toStdString());
  });
  auto* notNow = new SheetCancelButton(qs(Prompt::notNow()), [this] { finish(Outcome::notNow); });
  notNow->setObjectName(QStringLiteral("extensionPrompt.notNow"));
  auto* done = new SheetDefaultButton(qs(Prompt::done()), [this] { finish(Outcome::done); });
  done->setObjectName(QStringLiteral("extensionPrompt.done"));

  scaffold_ = new SheetScaffold(qs(Prompt::title(name)), qs(Prompt::detail(name)), false, false, std::move(content),
                                {showFolder_, new SheetFlexibleSpace, notNow, done});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(scaffold_);
  setFixedWidth(dialogWidth);
  fitHeight();

  // The callback captures this, so finish() and the destructor both disconnect it. The reported ID
  // is first resolved to a known browser and then compared; an unknown ID or another browser
  // leaves the dialog waiting.
  if (ports_.watchConnections) {
    connected_ = ports_.watchConnections([this](const std::string& bundleID) {
      const auto connected = blocking::KnownBrowser::named(bundleID);
      if (connected && connected->bundleID == browser_.bundleID) finish(Outcome::connected);
    });
  }
}

// Disconnects first, so no connection can call into an object being torn down. After finish() the
// callback is already null and nothing more is sent; otherwise the caller hears gone and isn't
// left waiting.
ExtensionPrompt::~ExtensionPrompt() {
  connected_.disconnect();
  if (auto answer = std::exchange(answer_, nullptr)) answer(Outcome::gone);
}

SheetCancelButton* ExtensionPrompt::notNowButton() const { return scaffold_->cancelButton(); }

SheetDefaultButton* ExtensionPrompt::doneButton() const { return scaffold_->defaultButton(); }

// Emptying answer_ before the call makes the first outcome win: a second click, a connection
// arriving late or a call made from inside the callback finds it null and returns.
void ExtensionPrompt::finish(Outcome outcome) {
  auto answer = std::exchange(answer_, nullptr);
  if (!answer) return;
  connected_.disconnect();
  answer(outcome);
  // Closing deletes the dialog (later, so a click or an emission running now finishes first).
  QDialog::done(outcome == Outcome::notNow ? QDialog::Rejected : QDialog::Accepted);
}

// QDialog comes here for Escape and for closing the window, so both count as not now.
void ExtensionPrompt::reject() { finish(Outcome::notNow); }

// The base class handles the event before the height is measured. New text sizes or changed
// contents can alter how many lines the wrapped text takes at the fixed width.
bool ExtensionPrompt::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  if (event->type() == design::EnvironmentChangeEvent::eventType() || event->type() == QEvent::LayoutRequest)
    fitHeight();
  return handled;
}

void ExtensionPrompt::fitHeight() {
  // An event can arrive while the constructor is still running, before there is anything to
  // measure.
  if (!scaffold_) return;
  const int height = scaffold_->heightForWidth(dialogWidth);
  // A height of zero or less means the scaffold has no answer for this width. Skipping an
  // unchanged height keeps a layout request from setting off another resize.
  if (height > 0 && height != this->height()) setFixedHeight(height);
}

// Stores the top-level window of whichever widget is passed; null clears the slot.
void ExtensionPrompt::setRequestingWindow(QWidget* window) {
  VOSSA_FILE::requestingWindow() = window ? window->window() : nullptr;
}

QWidget* ExtensionPrompt::takeRequestingWindow() {
  // Empties the slot even when the window turns out to be hidden, so a later prompt can't pick up
  // an old request. The fallback, the active window, may be null, and the dialog is then
  // application modal.
  QWidget* named = std::exchange(VOSSA_FILE::requestingWindow(), nullptr);
  if (named && named->isVisible()) return named;
  return QApplication::activeWindow();
}

// Only notNow declines. Every other outcome, gone included, maps to addExtension.
blocking::ExtensionScriptHost::PromptAnswer ExtensionPrompt::promptAnswer(Outcome outcome) {
  using Answer = blocking::ExtensionScriptHost::PromptAnswer;
  return outcome == Outcome::notNow ? Answer::decline : Answer::addExtension;
}

blocking::ExtensionScriptHost::Prompt extensionPrompt(ExtensionPrompt::Ports ports) {
  // The ports are copied into each dialog, so the closure can be called again for another browser.
  return [ports = std::move(ports)](const blocking::KnownBrowser& browser,
                                    std::function<void(blocking::ExtensionScriptHost::PromptAnswer)> answer) {
    auto* prompt = new ExtensionPrompt(
        browser, ports,
        [answer = std::move(answer)](ExtensionPrompt::Outcome outcome) {
          if (answer) answer(ExtensionPrompt::promptAnswer(outcome));
        },
        ExtensionPrompt::takeRequestingWindow());
    // open() returns at once; the answer comes later through the callback.
    prompt->open();
  };
}

}  // namespace vossa::features
