#pragma once
// Caller texts on the screen: every text a component gets from its caller (names of Blocks, lists
// and applications, domains, search text, sentences) is shown as the characters it holds, never
// read as markup. Qt guesses whether a string is rich text: a list named "<img src=...>" would
// otherwise be drawn as HTML and load a local file, and "&" would turn into a keyboard mnemonic.
// Components set caller texts only through these functions, and paint them only with
// QPainter::drawText or design::drawText (which take text as it stands).

class QAbstractButton;
class QAction;
class QLabel;
class QString;
class QWidget;

namespace vossa::design::PlainText {

// Shows `text` in the label as plain text, and makes it the label's accessible name too, so that
// assistive technologies read it unchanged (Qt's own name for a label drops every "&").
void setLabel(QLabel* label, const QString& text);

// The tool tip that shows `text` as it stands: the text escaped into a paragraph of rich text,
// line breaks kept (runs of spaces collapse, as in any tool tip). Empty for an empty text.
QString toolTip(const QString& text);
// Gives the widget that tool tip; an empty text removes it.
void setToolTip(QWidget* widget, const QString& text);

// Makes `text`, unchanged, the name assistive technologies read for the widget.
void setAccessibleName(QWidget* widget, const QString& text);

// `text` as a button or menu item must be given it to show it as it stands: every "&" doubled, so
// it is drawn and makes no keyboard mnemonic, and every tab a space (a menu item would show what
// follows a tab as its shortcut).
QString withoutMnemonics(const QString& text);
// Shows `text` on the button as it stands and makes it the button's accessible name.
void setButtonText(QAbstractButton* button, const QString& text);
// Shows `text` as the menu item's title as it stands.
void setActionText(QAction* action, const QString& text);

}  // namespace vossa::design::PlainText
