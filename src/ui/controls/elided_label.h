#pragma once

#include <QLabel>

namespace tarnwick {

// A label for text of any length in a box of fixed lines: it wraps at most `maxLines` lines and
// ends the last one with "…" when the text does not fit. The label keeps the whole text (cut to
// a sane length) for tooltips and assistive technology; markup is shown as written.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(int maxLines = 1, qreal lineHeight = 0, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return text(); }
    // The lines as they are drawn at the current width, the last one elided when cut.
    QStringList shownLines() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int lineSpacing() const;
    void relayout() const;

    int _maxLines;
    qreal _lineHeight;  // as a factor of the font's height; 0: the font's own spacing
    mutable QStringList _lines;
    mutable bool _elided = false;
    mutable int _laidOutWidth = -1;
};

}  // namespace tarnwick
