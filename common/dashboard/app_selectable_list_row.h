#pragma once

#include "common/common_namespace.h"
#include "common/widgets/app_keyboard_button.h"

#include <QMargins>

#include <optional>

namespace common {

// A row of picker sheets: a check mark in a 28 px slot when selected, the title (semibold when
// selected) and an optional subtitle.
class AppSelectableListRow : public AppKeyboardButton {
    Q_OBJECT

public:
    struct Options {
        bool selected = false;
        std::function<void()> onTap;
        QString title;
        QString subtitle;
        QMargins innerInsets = QMargins(16, 12, 16, 12);
        qreal minHeight = 0;
        std::optional<QColor> titleColor;
        std::optional<QColor> subtitleColor;
    };

    explicit AppSelectableListRow(Options options, QWidget *parent = nullptr);

    bool hasSubtitle() const { return !options_.subtitle.isEmpty(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options options_;
};

} // namespace common
