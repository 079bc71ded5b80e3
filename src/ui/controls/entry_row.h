#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace tarnwick {

// A full-width row that opens something: a leading Lucide icon, the title and a chevron. Its
// accessible name is the title.
QPushButton* entryRow(const QString& title, const QString& iconFile, int height, int sidePadding,
                      QWidget* parent);

}  // namespace tarnwick
