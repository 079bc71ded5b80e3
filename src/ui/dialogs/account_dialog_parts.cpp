#include "dialogs/account_dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

DialogFrame::Look accountDialogLook() {
    DialogFrame::Look look;
    look.closeButton = false;
    look.outsideCloses = false;
    look.width = 448;
    look.radius = 16;
    look.margins = QMargins(24, 24, 24, 24);
    return look;
}

QWidget* dialogHeader(const QString& iconFile, const QString& title, const QString& subtitle,
                      QWidget* parent, QLabel** titleOut, QLabel** subtitleOut) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("accountDialogHeader"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* circle = new QLabel(header);
    circle->setObjectName(QStringLiteral("headerCircle"));
    circle->setFixedSize(64, 64);
    circle->setAlignment(Qt::AlignCenter);
    LucideIcons::show(circle, LucideIcons::controlIcon(iconFile, AppColors::primaryText), 28);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto* titleLabel = new QLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("accountDialogTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    auto* subtitleLabel = new QLabel(subtitle, header);
    subtitleLabel->setObjectName(QStringLiteral("accountDialogSubtitle"));
    subtitleLabel->setAlignment(Qt::AlignCenter);
    subtitleLabel->setWordWrap(true);
    column->addWidget(subtitleLabel);
    if (titleOut) *titleOut = titleLabel;
    if (subtitleOut) *subtitleOut = subtitleLabel;
    return header;
}

QFrame* tipBox(const QString& text, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("tipBox"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    auto* icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("tipIcon"));
    LucideIcons::show(icon, LucideIcons::icon(QStringLiteral("info"), AppColors::tipText, 16), 16);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new QLabel(text, box);
    label->setObjectName(QStringLiteral("tipText"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return box;
}

QPushButton* linkButton(const QString& text, QWidget* parent) {
    auto* link = new QPushButton(text, parent);
    link->setObjectName(QStringLiteral("authLink"));
    link->setCursor(Qt::PointingHandCursor);
    link->setFlat(true);
    return link;
}

QString codeFromInput(const QString& text, int maxLength) {
    QString code;
    for (const QChar c : text)
        if (!c.isSpace()) code.append(c);
    if (code.size() <= maxLength) return code;
    // A pasted sentence ("Your code is X7K2QP", "您的验证码：654 321，5分钟内有效"): its one run of
    // exactly `maxLength` letters and digits is the code, looked for between the words first,
    // then with the spaces taken out. Anything else is cut to the length.
    static const QRegularExpression runs(QStringLiteral("[A-Za-z0-9]+"));
    const auto onlyRun = [maxLength](const QString& in) {
        QString found;
        int count = 0;
        for (auto it = runs.globalMatch(in); it.hasNext();) {
            const QString run = it.next().captured();
            if (run.size() == maxLength) {
                found = run;
                ++count;
            }
        }
        return count == 1 ? found : QString();
    };
    if (const QString found = onlyRun(text); !found.isEmpty()) return found;
    if (const QString found = onlyRun(code); !found.isEmpty()) return found;
    return code.left(maxLength);
}

void acceptCode(QLineEdit* edit, int maxLength) {
    // Room for a pasted sentence around the code; the filter below keeps the code itself.
    edit->setMaxLength(64);
    // The number keys first, but any character goes: a code may hold letters.
    edit->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    // Not a validator: a validator refuses a paste with anything else in it, where the user
    // meant the code.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, maxLength](const QString& text) {
        const QString code = codeFromInput(text, maxLength);
        if (code != text) edit->setText(code);
    });
}

}  // namespace tarnwick
