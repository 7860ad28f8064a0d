#pragma once

#include "common/common_namespace.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace common {

// A row of a grouped card: a leading control, then the title, subtitle and up to two more lines;
// a chevron when the row is pressable; a divider under it unless it is the last.
class DashboardGroupedListRow : public QAbstractButton {
    Q_OBJECT

public:
    struct Options {
        QWidget *leading = nullptr;
        QWidget *title = nullptr;
        QWidget *subtitle = nullptr;
        QWidget *thirdLine = nullptr;
        QWidget *fourthLine = nullptr;
        qreal inkRadius = 0;
        std::function<void()> onTap;
        bool showDivider = false;
        std::optional<int> rightInset;
        int gapAfterLeading = 12;
        int leftInset = 16;
    };

    explicit DashboardGroupedListRow(Options options, QWidget *parent = nullptr);

    bool showsDivider() const { return options_.showDivider; }
    bool hasChevron() const { return static_cast<bool>(options_.onTap); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Options options_;
};

} // namespace common
