/*
 * Implements the lookups declared in ui_find.h: hasName matches a widget by object name or by what
 * accessibleName reads, and failLookup reports a wrong count at the caller's file and line, then
 * throws. field applies the same one-match rule to text fields, matching through each field's
 * inner line edit.
 */
#include "ui_find.h"

#include <QAccessible>
#include <QTest>
#include <stdexcept>

#include "controls/app_text_field.h"

namespace tarnwick::test {

QString accessibleName(const QWidget* widget) {
    // The const_cast only serves the accessibility API's non-const parameter; with no interface
    // the widget's own accessibleName property is read.
    if (QAccessibleInterface* face =
            QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget)))
        return face->text(QAccessible::Name);
    return widget->accessibleName();
}

namespace detail {

bool hasName(const QWidget* widget, const QString& name) {
    return widget->objectName() == name || accessibleName(widget) == name;
}

void failLookup(const char* type, const QString& name, const QObject* root, qsizetype found,
                const QString& wanted, const char* file, int line) {
    const QString rootName =
        root ? QStringLiteral("%1 \"%2\"")
                   .arg(QString::fromLatin1(root->metaObject()->className()), root->objectName())
             : QStringLiteral("no root");
    // Two buttons found for "updateSkip" under a QDialog with no object name give: 2 QPushButton
    // named "updateSkip" under QDialog "" (one expected).
    const QString message = QStringLiteral("%1 %2 named \"%3\" under %4 (%5 expected)")
                                .arg(found == 0 ? QStringLiteral("no") : QString::number(found),
                                     QString::fromLatin1(type), name, rootName, wanted);
    QTest::qFail(qPrintable(message), file, line);
    // qFail only records the failure; the throw keeps the caller from going on with a missing
    // widget.
    throw std::runtime_error(message.toStdString());
}

}  // namespace detail

AppTextField* field(const QObject* root, const QString& label, const char* file, int line) {
    QList<AppTextField*> found;
    // A null root leaves the list empty, so the lookup fails with "no root".
    if (root)
        for (AppTextField* candidate : root->findChildren<AppTextField*>())
            if (accessibleName(candidate->lineEdit()) == label) found.append(candidate);
    if (found.size() != 1)
        detail::failLookup("tarnwick::AppTextField", label, root, found.size(),
                           QStringLiteral("one"), file, line);
    return found.first();
}

}  // namespace tarnwick::test
