#include "elidedlabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {

const QString ellipsis = QStringLiteral("\u2026");

// The front of `text` ending at the last word that fits with the ellipsis after it, with the ellipsis.
QString wordsThatFit(const QString& text, const QFontMetrics& metrics, int width) {
  const int room = width - metrics.horizontalAdvance(ellipsis);
  if (room < 0) return {};
  QString fitting;
  for (qsizetype end = 1; end < text.size(); ++end) {
    // A word ends where a space follows it.
    if (!text[end].isSpace() || text[end - 1].isSpace()) continue;
    // A comma or a colon left hanging before the ellipsis reads as the sentence going on.
    QString front = text.left(end);
    while (!front.isEmpty() && QStringLiteral(",;:").contains(front.back())) front.chop(1);
    if (metrics.horizontalAdvance(front) > room) break;
    fitting = front;
  }
  return fitting + ellipsis;
}

}  // namespace

QString elidedAtWord(const QString& text, const QFontMetrics& metrics, int width, const QString& keptEnding) {
  // A status bar has one line: breaks in a message read as spaces there.
  const QString line = text.simplified();
  if (metrics.horizontalAdvance(line) <= width) return line;
  if (const QString ending = QChar(' ') + keptEnding.simplified(); ending.size() > 1 && line.endsWith(ending)) {
    const QString front = wordsThatFit(line.chopped(ending.size()), metrics, width - metrics.horizontalAdvance(ending));
    if (front.size() > ellipsis.size()) return front + ending;
  }
  return wordsThatFit(line, metrics, width);
}

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void ElidedLabel::setKeptEnding(const QString& ending) {
  keptEnding_ = ending;
  update();
}

QString ElidedLabel::shownText() const {
  return elidedAtWord(text(), fontMetrics(), contentsRect().width(), keptEnding_);
}

QSize ElidedLabel::minimumSizeHint() const {
  // As narrow as an ellipsis: the rest of the status bar decides how much of the text shows.
  const QMargins margins = contentsMargins();
  return {fontMetrics().horizontalAdvance(ellipsis) + margins.left() + margins.right(),
          QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  const QString shown = shownText();
  // The whole text on hover, only when some of it does not show.
  const QString tip = shown == text().simplified() ? QString() : text();
  if (toolTip() != tip) setToolTip(tip);
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, palette(),
                        isEnabled(), shown, foregroundRole());
}
