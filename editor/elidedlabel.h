// Status texts that fit: elided after a whole word with an ellipsis, the whole text on hover.
#pragma once

#include <QLabel>
#include <QString>

class QFontMetrics;

// The longest front of `text` (on one line) that ends with a whole word and, followed by an ellipsis,
// fits in `width` pixels; the text itself when it fits. An ending given is kept whole after the ellipsis
// (the count of what the rest leaves out, say) as long as a word fits before it. Never a part of a word:
// the ellipsis alone when not even the first word fits, nothing when not even that does.
QString elidedAtWord(const QString& text, const QFontMetrics& metrics, int width, const QString& keptEnding = {});

// A one-line label that shows its text elided at a word when it is narrower than the text, and then the
// whole text as its tooltip. text() stays the whole text; it may be narrowed down to an ellipsis.
class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  // An ending the elision keeps whole while the text ends with it.
  void setKeptEnding(const QString& ending);
  // What the label shows at its present width.
  QString shownText() const;

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString keptEnding_;
};
