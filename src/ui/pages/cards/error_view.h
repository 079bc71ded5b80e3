#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace tarnwick {

// A card page's stand-in for a grid that failed to load.
// Offline icon, "网络连接失败", "请检查网络设置后重试" and "重新加载" for a failure of the network.
// Any other failure (a malformed or oversized answer, a refusal of the service) is not called a
// network failure: the title reads "加载失败" and the line gives the failure's own words.
class ErrorView : public QWidget {
    Q_OBJECT
public:
    explicit ErrorView(std::function<void()> onRetry, QWidget* parent = nullptr);
    // The failure's message, as the notifier holds it.
    void setMessage(const QString& message);

private:
    QPushButton* _retry;
    QLabel* _title;
    QLabel* _line;
};

}  // namespace tarnwick
