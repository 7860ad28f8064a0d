#pragma once

#include "common/common_namespace.h"
#include "common/inputs/app_text_input_types.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QAbstractButton;

namespace common {

// The search box of list screens. It reports every change of its text and offers a clear button
// while there is text; it neither filters nor delays, which is the owner's business. The owner's
// query is shown as given: a new text from the owner replaces the box's text without a report.
class ListSearchField : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString text;
        QString hintKey;
        std::function<void(const QString &)> onChanged;
        std::function<void()> onCleared;
        std::optional<qreal> height;
        bool sentenceCaseHint = false;
        AppTextCapitalization capitalization = AppTextCapitalization::none;
        bool autofocus = false;
    };

    explicit ListSearchField(Options options, QWidget *parent = nullptr);

    // The owner's query changed.
    void setText(const QString &text);
    QString text() const;
    QLineEdit *editor() const { return editor_; }
    QAbstractButton *clearButton() const { return clear_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applyStyle();
    void applyHint();
    void onEdited(const QString &text);
    void clear();
    void syncClearButton();

    Options options_;
    QLineEdit *editor_;
    QAbstractButton *clear_;
};

} // namespace common
