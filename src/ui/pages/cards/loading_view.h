#pragma once

#include <QWidget>

namespace tarnwick {

// A card page's stand-in for a grid while it loads: a centred spinner in the primary colour.
class LoadingView : public QWidget {
    Q_OBJECT
public:
    explicit LoadingView(QWidget* parent = nullptr);
};

}  // namespace tarnwick
