#pragma once

#include <QByteArray>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QFrame;

namespace tarnwick {

class Spinner;

// "图形验证码": an input beside the captcha image and a refresh box. Tapping the image or the
// refresh box asks for a new captcha.
class CaptchaInputField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString hint;
        int maxLength = 6;
        bool showLeadingIcon = false;
        // The error for the current text, or nothing; asked again at every change.
        std::function<std::optional<QString>(const QString&)> errorFor;
    };
    explicit CaptchaInputField(Options options, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return _edit; }
    QString text() const { return _edit->text(); }

    // The image bytes (a picture in any format Qt reads), or empty for none.
    void setImage(const QByteArray& bytes);
    void setLoading(bool loading);
    // Recomputes the error line from the current text.
    void refresh();

Q_SIGNALS:
    void refreshRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshImageBox();

    Options _options;
    QFrame* _box;
    QLineEdit* _edit;
    QToolButton* _imageBox;
    QToolButton* _refreshBox;
    Spinner* _spinner;
    QLabel* _error;
    QByteArray _bytes;
    bool _loading = false;
    bool _hasImage = false;
};

}  // namespace tarnwick
