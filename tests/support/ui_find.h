#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

namespace tarnwick {
class AppTextField;
}

namespace tarnwick::test {

// Widgets found the way a user or assistive technology finds them: by type and by name, where
// a name is the object name or the accessible name (what a screen reader says: the visible
// text, or the tooltip of an icon-only control). A lookup that finds none or several records a
// failure naming the type, the name and the root, and throws, which ends the test program.

namespace detail {
bool hasName(const QWidget* widget, const QString& name);
// `wanted` says how many were looked for ("one", "at least 3").
[[noreturn]] void failLookup(const char* type, const QString& name, const QObject* root,
                             qsizetype found, const QString& wanted, const char* file, int line);
}  // namespace detail

// The accessible name of `widget` as assistive technology reads it.
QString accessibleName(const QWidget* widget);

// Every widget of type T below `root` with that name; every T when `name` is empty.
template <class T>
QList<T*> findAll(const QObject* root, const QString& name = {}) {
    QList<T*> found;
    if (!root) return found;
    for (T* widget : root->findChildren<T*>())
        if (name.isEmpty() || detail::hasName(widget, name)) found.append(widget);
    return found;
}

// The one widget of type T below `root` with that name; none or several fail the test.
template <class T>
T* find(const QObject* root, const QString& name = {}, const char* file = __builtin_FILE(),
        int line = __builtin_LINE()) {
    const QList<T*> found = findAll<T>(root, name);
    if (found.size() != 1)
        detail::failLookup(T::staticMetaObject.className(), name, root, found.size(),
                           QStringLiteral("one"), file, line);
    return found.first();
}

// The `index`-th (from 0, in the order they were made) of the widgets of type T below `root`
// with that name; fewer fail the test. For rows of alike parts that no name tells apart.
template <class T>
T* findAt(const QObject* root, const QString& name, qsizetype index,
          const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    const QList<T*> found = findAll<T>(root, name);
    if (index < 0 || index >= found.size())
        detail::failLookup(T::staticMetaObject.className(), name, root, found.size(),
                           QStringLiteral("at least %1").arg(index + 1), file, line);
    return found.at(index);
}

// The text field below `root` whose input has the accessible name `label` (its label, or its
// hint when it has none).
AppTextField* field(const QObject* root, const QString& label, const char* file = __builtin_FILE(),
                    int line = __builtin_LINE());

}  // namespace tarnwick::test
