#include "controls/elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include "controls/server_text.h"

namespace tarnwick {

namespace {
// Longer text than any box can show is cut before it is measured, so a huge name costs nothing.
constexpr qsizetype kLongestText = 500;
}  // namespace

ElidedLabel::ElidedLabel(int maxLines, qreal lineHeight, QWidget* parent)
    : QLabel(parent), _maxLines(qMax(1, maxLines)), _lineHeight(lineHeight) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setFullText(const QString& text) {
    const QString bounded = boundedText(text, kLongestText);
    if (bounded == this->text()) return;
    setText(bounded);
    _laidOutWidth = -1;
    update();
}

int ElidedLabel::lineSpacing() const {
    const QFontMetricsF metrics(font());
    return qCeil(_lineHeight > 0 ? metrics.height() * _lineHeight : metrics.lineSpacing());
}

void ElidedLabel::relayout() const {
    const QRect box = contentsRect();
    if (_laidOutWidth == box.width()) return;
    _laidOutWidth = box.width();
    _lines.clear();
    _elided = false;
    const QString all = text();
    if (all.isEmpty() || box.width() <= 0) return;
    const QFontMetrics metrics(font());
    // Line breaks in the text count as spaces: the box has a fixed number of lines.
    QString flat = all;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font());
    // A word longer than the box (a run of characters without a break) is broken anywhere:
    // otherwise it would fill one line far past the box and be cut through its glyphs.
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    for (int i = 0; i < _maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(box.width());
        if (i == _maxLines - 1 && line.textStart() + line.textLength() < flat.size()) {
            const QString rest = flat.mid(line.textStart());
            _lines << metrics.elidedText(rest, Qt::ElideRight, box.width());
            _elided = true;
            break;
        }
        _lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (_maxLines == 1 && !_lines.isEmpty() && metrics.horizontalAdvance(flat) > box.width()) {
        _lines = {metrics.elidedText(flat, Qt::ElideRight, box.width())};
        _elided = true;
    }
}

QStringList ElidedLabel::shownLines() const {
    relayout();
    return _lines;
}

bool ElidedLabel::isElided() const {
    relayout();
    return _elided;
}

QSize ElidedLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    return {QFontMetrics(font()).horizontalAdvance(text().left(40)) + m.left() + m.right(),
            lineSpacing() * _maxLines + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    return {0, lineSpacing() * _maxLines + m.top() + m.bottom()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    relayout();
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    const QRect box = contentsRect();
    const int spacing = lineSpacing();
    const QFontMetrics metrics(font());
    // Each line sits in the middle of its share of the box's height.
    const int extra = (spacing - metrics.height()) / 2;
    int y = box.top() + extra;
    if (_maxLines == 1) y = box.top() + (box.height() - metrics.height()) / 2;
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    for (const QString& line : std::as_const(_lines)) {
        painter.drawText(QRect(box.left(), y, box.width(), metrics.height()),
                         horizontal | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += spacing;
    }
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _laidOutWidth = -1;
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        _laidOutWidth = -1;
        updateGeometry();
    }
}

}  // namespace tarnwick
