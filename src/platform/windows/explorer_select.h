#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick {

// The arguments that make Explorer open a file's folder with the file selected: "/select," and
// the path in native form, as two arguments (the process layer quotes the path; no shell reads
// it).
QStringList explorerSelectArguments(const QString& path);

#ifdef Q_OS_WIN
// Starts Explorer on the file's folder with the file selected; false when it did not start.
bool revealInExplorer(const QString& path);
#endif

}  // namespace tarnwick
