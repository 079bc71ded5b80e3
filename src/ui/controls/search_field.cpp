/*
 * A line edit with a leading search icon and a trailing clear action. Every text change, whether
 * typed or set in code, refreshes the clear action's visibility and then calls the owner's
 * callback. Clearing by the button, by Esc or by clearText() goes through setText(), so it reaches
 * the callback too.
 */
#include "controls/search_field.h"

#include <QAction>
#include <QKeyEvent>

#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

SearchField::SearchField(const QString& initialText, std::function<void(const QString&)> onChanged,
                         QWidget* parent)
    : QLineEdit(initialText, parent), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("searchField"));
    setFixedHeight(44);
    setPlaceholderText(QStringLiteral("搜索辅助名称、功能描述、标签、创作者等..."));
    setAccessibleName(QStringLiteral("搜索"));
    addAction(LucideIcons::icon(QStringLiteral("search"), AppColors::muted, 20),
              QLineEdit::LeadingPosition);
    _clear = addAction(LucideIcons::controlIcon(QStringLiteral("x"), AppColors::muted),
                       QLineEdit::TrailingPosition);
    _clear->setToolTip(QStringLiteral("清除"));
    connect(_clear, &QAction::triggered, this, [this] { clearText(); });
    // textChanged, unlike textEdited, also fires for setText(), so programmatic changes update the
    // button and notify the owner as well.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        refreshClearButton();
        if (_onChanged) _onChanged(text);
    });
    // The connection was made after the initial text was set, so the button's first state is set
    // here.
    refreshClearButton();
}

void SearchField::setInitialText(const QString& text) {
    // Skipping equal text avoids a textChanged signal, and so a callback, when nothing would
    // change.
    if (text != this->text()) setText(text);
}

bool SearchField::isClearButtonShown() const {
    return _clear->isVisible();
}

void SearchField::clearText() {
    setText(QString());
}

void SearchField::refreshClearButton() {
    _clear->setVisible(!text().isEmpty());
}

}  // namespace tarnwick

namespace tarnwick {

void SearchField::keyPressEvent(QKeyEvent* event) {
    // Only a bare Esc in a non-empty field is taken here; any other key, or Esc in an empty field,
    // goes on to QLineEdit.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        !text().isEmpty()) {
        clearText();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace tarnwick
