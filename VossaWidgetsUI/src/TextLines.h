#pragma once
// Breaking a text into the lines a widget or control has room for (private to the module).

#include <QFont>
#include <QString>
#include <QStringList>

namespace vossa::widgets {

// The text broken at word boundaries (inside a word that is wider than the line) into lines of
// `width`, at most `maxLines`; the last line takes the rest of the text, cut with "…" where it
// does not fit. Never empty: a text without lines gives one empty line.
QStringList brokenLines(const QString& text, const QFont& font, double width, int maxLines);

// The text as one paragraph: line breaks of the caller's text become spaces.
QString paragraph(const std::string& text);

}  // namespace vossa::widgets
