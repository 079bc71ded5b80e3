#pragma once

#include <QLabel>
#include <QPushButton>

#include "dialogs/version_dialog.h"
#include "ui_find.h"

// The parts of the update and version dialogs as the user sees them, found below the dialog by
// their object name or visible text. A text that is hidden reads as empty, as nothing is shown.
namespace tarnwick::test::update {

// "跳过此版本".
inline QPushButton* skipButton(const QWidget* dialog, const char* file = __builtin_FILE(),
                               int line = __builtin_LINE()) {
    return find<QPushButton>(dialog, QStringLiteral("updateSkip"), file, line);
}
// "立即更新", "取消下载", "重试" or "正在安装...", as the phase has it.
inline QPushButton* primaryButton(const QWidget* dialog, const char* file = __builtin_FILE(),
                                  int line = __builtin_LINE()) {
    return find<QPushButton>(dialog, QStringLiteral("updatePrimary"), file, line);
}
// Size, date and the current version in one line.
inline QString infoLine(const QWidget* dialog, const char* file = __builtin_FILE(),
                        int line = __builtin_LINE()) {
    return find<QLabel>(dialog, QStringLiteral("updateInfo"), file, line)->text();
}
inline QString shownText(const QLabel* label) {
    return label->isVisible() ? label->text() : QString();
}
// "已下载 N%" while it downloads.
inline QString progressText(const QWidget* dialog, const char* file = __builtin_FILE(),
                            int line = __builtin_LINE()) {
    return shownText(find<QLabel>(dialog, QStringLiteral("updateProgressText"), file, line));
}
inline QString errorShown(const QWidget* dialog, const char* file = __builtin_FILE(),
                          int line = __builtin_LINE()) {
    return shownText(find<QLabel>(dialog, QStringLiteral("updateError"), file, line));
}
// "正在安装，请稍候..." with its spinner.
inline bool isInstallingShown(const QWidget* dialog, const char* file = __builtin_FILE(),
                              int line = __builtin_LINE()) {
    return find<QLabel>(dialog, QStringLiteral("正在安装，请稍候..."), file, line)->isVisible();
}

// The version dialog: "版本 …", "检查更新" and "确定".
inline QString versionText(const QWidget* dialog, const char* file = __builtin_FILE(),
                           int line = __builtin_LINE()) {
    return find<QLabel>(dialog, QStringLiteral("versionText"), file, line)->text();
}
inline QPushButton* checkButton(const QWidget* dialog, const char* file = __builtin_FILE(),
                                int line = __builtin_LINE()) {
    return find<QPushButton>(dialog, QStringLiteral("检查更新"), file, line);
}
inline QPushButton* okButton(const QWidget* dialog, const char* file = __builtin_FILE(),
                             int line = __builtin_LINE()) {
    return find<QPushButton>(dialog, QStringLiteral("确定"), file, line);
}

}  // namespace tarnwick::test::update
