/*
 * Builds the catalog's filter row and keeps it in step with the list's state. The constructor
 * wires each control to one optional entry of Callbacks, so a control whose callback is unset does
 * nothing when used. setValues is the reverse path, run on every state change including each
 * keystroke; it compares against the tag items and loading flag it last applied and only rebuilds
 * the dropdown or refresh icon when those differ.
 */
#include "pages/catalog/filter_bar.h"

#include "pages/catalog/sort_order_arrows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "controls/search_field.h"
#include "controls/spinner.h"
#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

QList<DropdownItem> FilterBar::sortItems() {
    // Only one sort key exists, so the sort dropdown always offers this single entry.
    return {{QStringLiteral("发布时间"), QStringLiteral("newest")}};
}

FilterBar::FilterBar(Callbacks callbacks, QWidget* parent)
    : QFrame(parent), _callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("filterBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(12);

    _search = new SearchField(
        QString(),
        [this](const QString& text) {
            if (_callbacks.onKeyword) _callbacks.onKeyword(text);
        },
        this);
    row->addWidget(_search, 3);

    auto* filterIcon = new QLabel(this);
    filterIcon->setObjectName(QStringLiteral("fieldIcon"));
    filterIcon->setFixedSize(16, 16);
    LucideIcons::show(
        filterIcon, LucideIcons::icon(QStringLiteral("filter"), AppColors::textSecondary, 16), 16);
    // Seeded with the same all-tags entry that setValues falls back to, so a first call with no
    // tags matches and skips setItems.
    _tagItems = {{QStringLiteral("所有标签"), QString()}};
    _tags = new AppDropDown(
        _tagItems, std::nullopt, QStringLiteral("标签"),
        [this](const QVariant& value) {
            if (_callbacks.onTag) _callbacks.onTag(value.toString());
        },
        160, 44, filterIcon, this);
    row->addWidget(_tags);

    // Created without a parent because the dropdown below receives it as its leading widget and
    // places it.
    _arrows = new SortOrderArrows;
    connect(_arrows, &QToolButton::clicked, this, [this] {
        if (_callbacks.onToggleOrder) _callbacks.onToggleOrder();
    });
    _sort = new AppDropDown(
        sortItems(), std::nullopt, QStringLiteral("排序"),
        [this](const QVariant& value) {
            if (_callbacks.onSort) _callbacks.onSort(value.toString());
        },
        160, 44, _arrows, this);
    row->addWidget(_sort);

    _refresh = new QToolButton(this);
    _refresh->setObjectName(QStringLiteral("refreshButton"));
    _refresh->setFixedSize(44, 44);
    _refresh->setIconSize(QSize(18, 18));
    _refresh->setIcon(
        LucideIcons::controlIcon(QStringLiteral("refresh-cw"), AppColors::textSecondary));
    _refresh->setToolTip(QStringLiteral("刷新"));
    _refresh->setAccessibleName(QStringLiteral("刷新"));
    _refresh->setCursor(Qt::PointingHandCursor);
    // The spinner is a child of the refresh button and sits centred in it: (44 - 18) / 2 = 13 on
    // each axis.
    _spinner = new Spinner(18, 2, AppColors::primary, _refresh);
    _spinner->move(13, 13);
    _spinner->hide();
    connect(_refresh, &QToolButton::clicked, this, [this] {
        // While loading, a click does nothing, so a refresh cannot start on top of one already
        // running.
        if (!_loading && _callbacks.onRefresh) _callbacks.onRefresh();
    });
    row->addWidget(_refresh);
}

void FilterBar::setValues(const Values& values) {
    _search->setInitialText(values.keyword);
    QList<DropdownItem> items = values.tagItems;
    // An empty tag list still offers "所有标签", so the dropdown is never empty.
    if (items.isEmpty()) items = {{QStringLiteral("所有标签"), QString()}};
    // Compares label and value pairwise; setItems runs only when the list really changed, so the
    // dropdown is not reset on every keystroke.
    bool sameItems = items.size() == _tagItems.size();
    for (int i = 0; sameItems && i < items.size(); ++i)
        sameItems = items[i].label == _tagItems[i].label && items[i].value == _tagItems[i].value;
    if (!sameItems) {
        _tagItems = items;
        _tags->setItems(items);
    }
    // A nullopt id or key clears the dropdown's selection instead of picking an entry.
    _tags->setSelected(values.tagId ? std::optional<QVariant>(*values.tagId) : std::nullopt);
    _sort->setSelected(values.sortKey ? std::optional<QVariant>(*values.sortKey) : std::nullopt);
    _arrows->setOrder(values.sortOrder);
    // Every keystroke comes through here: the icon is made again only when loading flips.
    if (values.isLoading == _loading) return;
    _loading = values.isLoading;
    _spinner->setVisible(_loading);
    // The icon is cleared while loading so that only the spinner shows inside the button.
    _refresh->setIcon(_loading ? QIcon()
                               : LucideIcons::controlIcon(QStringLiteral("refresh-cw"),
                                                          AppColors::textSecondary));
    _refresh->setAccessibleDescription(_loading ? QStringLiteral("加载中") : QString());
}

}  // namespace tarnwick
