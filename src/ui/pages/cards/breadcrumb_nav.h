#pragma once

#include <QFrame>
#include <QList>
#include <QString>

namespace tarnwick {

// The trail above the catalog: items with chevrons between them; the last one is current.
class BreadcrumbNav : public QFrame {
    Q_OBJECT
public:
    struct Item {
        QString label;
        bool isCurrent = false;
    };
    explicit BreadcrumbNav(QList<Item> items, QWidget* parent = nullptr);
    // "辅助库" › "所有辅助".
    static QList<Item> defaultLibrary();
};

}  // namespace tarnwick
