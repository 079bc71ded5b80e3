#include "controls/clamped_text_label.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextLayout>

#include "controls/server_text.h"

namespace tarnwick {

namespace {
// Longer text than any box can show is cut before it is measured.
constexpr qsizetype kLongestText = 4000;
}  // namespace

ClampedTextLabel::ClampedTextLabel(int maxLines, QWidget* parent)
    : QLabel(parent), _maxLines(qMax(1, maxLines)) {
    setTextFormat(Qt::PlainText);  // the server's words, never markup
    // The lines are broken here, at the label's width, and shown with explicit line breaks:
    // the label's own size hint then counts exactly the lines shown.
    setWordWrap(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Any width: the text follows the box, never the other way round.
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ClampedTextLabel::setFullText(const QString& text) {
    const QString bounded = boundedText(text, kLongestText);
    if (bounded == _full && _laidOutWidth >= 0) return;
    _full = bounded;
    setAccessibleName(_full);
    _laidOutWidth = -1;
    relayout();
    updateGeometry();
}

QStringList ClampedTextLabel::linesFor(int width, bool* clamped) const {
    *clamped = false;
    QStringList lines;
    if (_full.isEmpty() || width <= 0) return lines;
    QString flat = _full;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFontMetrics metrics(font());
    QTextLayout layout(flat, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int i = 0; i < _maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const bool more = line.textStart() + line.textLength() < flat.size();
        if (i == _maxLines - 1 && more) {
            lines << metrics.elidedText(flat.mid(line.textStart()), Qt::ElideRight, width);
            *clamped = true;
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void ClampedTextLabel::relayout() {
    const int width = contentsRect().width();
    if (width == _laidOutWidth) return;
    _laidOutWidth = width;
    const QStringList lines = linesFor(width, &_clamped);
    setText(lines.join(QLatin1Char('\n')));
    setToolTip(_clamped ? _full : QString());
}

QStringList ClampedTextLabel::shownLines() const {
    return text().isEmpty() ? QStringList() : text().split(QLatin1Char('\n'));
}

void ClampedTextLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    relayout();
}

void ClampedTextLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        _laidOutWidth = -1;
        relayout();
        updateGeometry();
    }
}

QString ClampedTextLabel::textToCopy() const {
    const QString selected = selectedText();
    if (selected.isEmpty()) return QString();
    // Everything shown selected: the whole message, not the cut one.
    return selected.size() >= text().size() ? _full : selected;
}

void ClampedTextLabel::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy && hasSelectedText()) {
        QGuiApplication::clipboard()->setText(textToCopy());
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClampedTextLabel::contextMenuEvent(QContextMenuEvent* event) {
    // A pop-up of its own, not a nested event loop; it deletes itself once closed.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(QStringLiteral("复制"));
    copy->setEnabled(hasSelectedText());
    const QString toCopy = textToCopy();
    connect(copy, &QAction::triggered, this,
            [toCopy] { QGuiApplication::clipboard()->setText(toCopy); });
    QAction* copyAll = menu->addAction(QStringLiteral("复制全部"));
    copyAll->setEnabled(!_full.isEmpty());
    connect(copyAll, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(_full); });
    menu->popup(event->globalPos());
    event->accept();
}

}  // namespace tarnwick
