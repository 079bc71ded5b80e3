#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace tarnwick {

// The colours a style sheet refers to by name: "@text-secondary" in the sheet stands for the
// colour the palette gives "text-secondary". A name is letters, digits, '-' and '_'.
class SheetPalette {
public:
    struct Entry {
        QString name;
        QColor colour;
    };
    struct Resolved {
        QString sheet;
        // Names the sheet uses that the palette lacks, each once, in the order they appear;
        // they are left in the sheet as written.
        QStringList unknownNames;
    };

    SheetPalette(std::initializer_list<Entry> entries) : _entries(entries) {}

    // Puts the colour of each name in: "#rrggbb", or "rgba(r, g, b, a)" for a translucent one.
    Resolved resolve(const QString& sheet) const;

private:
    const QColor* find(QStringView name) const;

    QList<Entry> _entries;
};

}  // namespace tarnwick
