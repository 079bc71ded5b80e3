#pragma once

#include <QLabel>

namespace tarnwick {

// Text from the server shown in at most `maxLines` lines at the label's width: a word too long
// for a line breaks anywhere, and the last line ends with "…" when the text does not fit, so a
// message of any length keeps the controls below it in place. The text stays selectable; the
// whole of it is the tooltip (when cut) and the accessible name, and copying a selection of
// everything shown (Ctrl+A, then Ctrl+C, or the context menu) copies the whole text.
class ClampedTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClampedTextLabel(int maxLines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return _full; }
    // The lines as shown at the current width.
    QStringList shownLines() const;
    bool isClamped() const { return _clamped; }
    // What a copy puts on the clipboard now: the whole text when everything shown is selected.
    QString textToCopy() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QStringList linesFor(int width, bool* clamped) const;
    void relayout();

    int _maxLines;
    QString _full;
    bool _clamped = false;
    int _laidOutWidth = -1;
};

}  // namespace tarnwick
