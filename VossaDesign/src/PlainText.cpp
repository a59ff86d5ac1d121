/*
 * Hands text to Qt widgets so that it shows literally, with no markup or mnemonics read into it.
 * Labels are set to plain text, tool tips become escaped markup, and button and action texts are
 * escaped.
 */
#include <VossaDesign/PlainText.h>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QWidget>

namespace vossa::design::PlainText {

void setLabel(QLabel* label, const QString& text) {
  if (!label) return;
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setAccessibleName(text);
}

QString toolTip(const QString& text) {
  // Stays empty rather than becoming an empty paragraph, as Qt shows no tool tip for an empty
  // string.
  if (text.isEmpty()) return QString();
  // Always markup (a paragraph), so Qt never guesses: escaped characters show as themselves.
  return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void setToolTip(QWidget* widget, const QString& text) {
  if (widget) widget->setToolTip(toolTip(text));
}

void setAccessibleName(QWidget* widget, const QString& text) {
  if (widget) widget->setAccessibleName(text);
}

// "A&B" becomes "A&&B", which Qt draws as "A&B". A tab would otherwise split off a shortcut column
// in menus.
QString withoutMnemonics(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  shown.replace(QLatin1Char('\t'), QLatin1Char(' '));
  return shown;
}

void setButtonText(QAbstractButton* button, const QString& text) {
  if (!button) return;
  button->setText(withoutMnemonics(text));
  // Takes the unescaped text, so the doubled ampersands are not read out.
  button->setAccessibleName(text);
}

void setActionText(QAction* action, const QString& text) {
  if (action) action->setText(withoutMnemonics(text));
}

}  // namespace vossa::design::PlainText
