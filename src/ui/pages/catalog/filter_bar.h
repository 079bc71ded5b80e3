/*
 * Declares the catalog filter row. Callbacks carries user input out to the owner; Values carries
 * the list's state back in through setValues, which the owner calls after each change.
 */
#pragma once

#include <QFrame>
#include <QToolButton>
#include <functional>
#include <optional>

#include "controls/app_drop_down.h"

namespace tarnwick {

class SearchField;
class SortOrderArrows;
class Spinner;

// The catalog's row of search, tag, sort and refresh.
class FilterBar : public QFrame {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QString&)> onKeyword;
        // The dropdown passes value.toString() here, so this always holds a string, which is empty
        // for the all-tags entry.
        std::function<void(std::optional<QString>)> onTag;
        std::function<void(std::optional<QString>)> onSort;
        std::function<void()> onToggleOrder;
        std::function<void()> onRefresh;
    };
    struct Values {
        QString keyword;
        std::optional<QString> tagId;
        QList<DropdownItem> tagItems;
        std::optional<QString> sortKey;
        // Any value other than "asc" is shown as descending by the arrows.
        QString sortOrder = QStringLiteral("desc");
        bool isLoading = false;
    };

    explicit FilterBar(Callbacks callbacks, QWidget* parent = nullptr);
    void setValues(const Values& values);

    // The sort field's one item.
    static QList<DropdownItem> sortItems();

private:
    Callbacks _callbacks;
    SearchField* _search;
    AppDropDown* _tags;
    AppDropDown* _sort;
    SortOrderArrows* _arrows;
    QToolButton* _refresh;
    Spinner* _spinner;
    // The loading state the refresh button currently shows; setValues only redraws the button when
    // the new flag differs.
    bool _loading = false;
    // The tag items last handed to the dropdown, kept to skip setItems when they come back
    // unchanged.
    QList<DropdownItem> _tagItems;
};

}  // namespace tarnwick
