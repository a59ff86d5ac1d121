#include <VossaDesign/PlainText.h>

#include <QAccessible>
#include <QAction>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <gtest/gtest.h>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

const QString markup = QStringLiteral(R"(<i>x</i><img src="local.png">)");

// A document as Qt makes one from a tool tip, remembering every resource it asks for.
class RecordingDocument : public QTextDocument {
 public:
  QStringList requested;

 protected:
  QVariant loadResource(int type, const QUrl& name) override {
    requested.append(name.toString());
    return QTextDocument::loadResource(type, name);
  }
};

QString accessibleName(QWidget* widget) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  return iface ? iface->text(QAccessible::Name) : QString();
}

TEST(PlainText, MarkupShowsAsItsCharactersInALabelATooltipAndAnAccessibleName) {
  QLabel label;
  PlainText::setLabel(&label, markup);
  EXPECT_EQ(label.text(), markup);
  // Laid out as characters, the label is as wide as the whole string; read as markup it would be
  // one italic x and an image.
  EXPECT_GE(label.sizeHint().width(), QFontMetrics(label.font()).horizontalAdvance(markup) - 1);
  EXPECT_EQ(accessibleName(&label), markup);

  QWidget widget;
  PlainText::setToolTip(&widget, markup);
  RecordingDocument tip;
  ASSERT_TRUE(Qt::mightBeRichText(widget.toolTip()));  // Qt reads it as markup, so escaping holds
  tip.setHtml(widget.toolTip());
  EXPECT_EQ(tip.toPlainText(), markup);
  EXPECT_TRUE(tip.requested.isEmpty()) << tip.requested.join(", ").toStdString();
  for (QTextBlock block = tip.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
      EXPECT_FALSE(it.fragment().charFormat().fontItalic());
    }

  QPushButton button(QStringLiteral("Tom && Jerry"));
  PlainText::setAccessibleName(&button, markup);
  EXPECT_EQ(accessibleName(&button), markup);
}

TEST(PlainText, AmpersandsAndLineBreaksSurvive) {
  QLabel label;
  PlainText::setLabel(&label, QStringLiteral("R&D & Co"));
  EXPECT_EQ(accessibleName(&label), QStringLiteral("R&D & Co"));  // Qt's own name would drop them

  QTextDocument tip;
  tip.setHtml(PlainText::toolTip(QStringLiteral("a & b\n<c>")));
  EXPECT_EQ(tip.toPlainText(), QStringLiteral("a & b\n<c>"));

  QWidget widget;
  PlainText::setToolTip(&widget, QStringLiteral("x"));
  PlainText::setToolTip(&widget, QString());
  EXPECT_TRUE(widget.toolTip().isEmpty());
}

TEST(PlainText, ButtonAndMenuItemTitlesMakeNoMnemonicOrShortcut) {
  QPushButton button;
  PlainText::setButtonText(&button, QStringLiteral("R&D"));
  EXPECT_TRUE(QKeySequence::mnemonic(button.text()).isEmpty());
  EXPECT_EQ(accessibleName(&button), QStringLiteral("R&D"));

  // A list name as a menu item: the "&" is read and no key works it; a tab starts no shortcut text.
  QMenu menu;
  QAction* item = menu.addAction(QString());
  PlainText::setActionText(item, QStringLiteral("Work & Play\tCtrl+Q"));
  EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty());
  EXPECT_FALSE(item->text().contains(QLatin1Char('\t')));
  QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(&menu)->child(0);
  EXPECT_EQ(entry->text(QAccessible::Name), QStringLiteral("Work & Play Ctrl+Q"));
  EXPECT_TRUE(entry->text(QAccessible::Accelerator).isEmpty());
}

}  // namespace VOSSA_FILE
}  // namespace
