/*
 * Builds three columns, each a numbered circle over a label, with a line between neighbouring
 * columns. setStep then restyles every part by comparing each step's number with the current one.
 * Circles, labels and lines are kept in lists in on-screen order. setStep indexes the lists
 * directly, so it depends on the constructor having made exactly three circles and labels and two
 * lines.
 */
#include "dialogs/step_indicator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include "theme/app_theme.h"

namespace tarnwick {

StepIndicator::StepIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("stepIndicator"));
    auto* grid = new QHBoxLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    // A line goes before every circle except the first, so _lines[i] lies between circles i and
    // i+1.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // Level with the middle of the circles.
            auto* lineCell = new QVBoxLayout;
            // The circle is 40 high, so its middle is at 20; a 2-high line whose top is at 19 has
            // its middle at 20 as well.
            lineCell->addSpacing(19);
            auto* line = new QFrame(this);
            line->setObjectName(QStringLiteral("stepLine"));
            line->setFixedHeight(2);
            lineCell->addWidget(line);
            lineCell->addStretch();
            // The line cells take stretch 1, so they share the spare width while the circle
            // columns keep their natural width.
            grid->addLayout(lineCell, 1);
            _lines << line;
        }
        auto* cell = new QVBoxLayout;
        cell->setSpacing(6);
        auto* circle = new QLabel(QString::number(i + 1), this);
        circle->setObjectName(QStringLiteral("stepCircle"));
        circle->setFixedSize(40, 40);
        circle->setAlignment(Qt::AlignCenter);
        cell->addWidget(circle, 0, Qt::AlignHCenter);
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("stepLabel"));
        label->setAlignment(Qt::AlignCenter);
        cell->addWidget(label);
        grid->addLayout(cell);
        _circles << circle;
        _labels << label;
    }
}

void StepIndicator::setStep(int current, const QString& firstLabel) {
    // Only the first step's label varies with the caller; the other two are fixed.
    const QStringList labels{firstLabel, QStringLiteral("验证码"), QStringLiteral("重置密码")};
    for (int i = 0; i < 3; ++i) {
        const int n = i + 1;
        // For example, current = 2 makes step 1 completed, step 2 active and step 3 idle.
        const QString state = n == current  ? QStringLiteral("active")
                              : n < current ? QStringLiteral("completed")
                                            : QStringLiteral("idle");
        _circles[i]->setText(n < current ? QStringLiteral("✓") : QString::number(n));
        // The circle shows a number or a check mark: its name says the step and where it stands.
        const QString progress = n == current  ? QStringLiteral("进行中")
                                 : n < current ? QStringLiteral("已完成")
                                               : QStringLiteral("未开始");
        // With current = 2 the second circle reads "第2步 验证码：进行中".
        _circles[i]->setAccessibleName(QStringLiteral("第%1步 ").arg(n) + labels[i] +
                                       QStringLiteral("：") + progress);
        AppTheme::setStyleState(_circles[i], "state", state);
        _labels[i]->setText(labels[i]);
    }
    // The line after step i+1 turns completed once that step is done: current = 3 completes both
    // lines, current = 2 only the first, and current ≤ 1 leaves both idle.
    for (int i = 0; i < 2; ++i)
        AppTheme::setStyleState(
            _lines[i], "state",
            i + 1 < current ? QStringLiteral("completed") : QStringLiteral("idle"));
}

}  // namespace tarnwick
