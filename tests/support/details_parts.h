#pragma once

#include <QGridLayout>
#include <QWidget>

#include "controls/fact_rows.h"
#include "ui_find.h"

namespace tarnwick::test::details {

// The value a dialog of facts (an assistant's details) shows beside the row named `name`
// ("名称", "MD5", "文件位置" ...), read from its grid of rows as the eye reads it: the name on
// the left, the value on its right. Empty when no row has that name.
inline QString factValue(const QWidget* dialog, const QString& name,
                         const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    QList<const QGridLayout*> grids;
    for (const QGridLayout* rows : dialog->findChildren<QGridLayout*>()) {
        for (int i = 0; i < rows->count(); ++i) {
            const QWidget* widget = rows->itemAt(i)->widget();
            if (widget && widget->objectName() == QLatin1String("diagnosticsValue")) {
                grids.append(rows);
                break;
            }
        }
    }
    if (grids.size() != 1)
        detail::failLookup("QGridLayout", QStringLiteral("(rows of facts)"), dialog, grids.size(),
                           QStringLiteral("one"), file, line);
    return FactRows::valueOf(grids.first(), name);
}

}  // namespace tarnwick::test::details
