/*
 * Lays a text out with QTextLayout and copies each laid-out line back as a plain trimmed string.
 */
#include "TextLines.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <string>

namespace vossa::widgets {

QStringList brokenLines(const QString& text, const QFont& font, double width, int maxLines) {
  const QFontMetricsF metrics(font);
  QStringList lines;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (lines.size() < maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // The last permitted line takes everything from its start, not just what the layout put on it,
    // so that elision sees the whole remainder. With `maxLines` at 1 the entire text goes through
    // here.
    if (lines.size() + 1 == maxLines) {
      lines << metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  if (lines.isEmpty()) lines << QString();
  return lines;
}

QString paragraph(const std::string& text) { return QString::fromStdString(text).replace(u'\n', u' '); }

}  // namespace vossa::widgets
