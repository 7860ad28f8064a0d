#pragma once

#include "common/common_namespace.h"
#include "ui/theme/app_icon_data.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QVariantAnimation;

namespace common {

// Steps through periods (months, weeks): previous and next buttons around the period's label,
// which slides in from the side it came from. A quick horizontal swipe on the label steps too.
// The navigator moves nothing itself; it calls back and shows the label it is given.
class AppPeriodNav : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString label;
        QString caption;
        std::function<void()> onPrevious;
        std::function<void()> onNext;
        std::function<void()> onLabelTap;
        bool previousEnabled = true;
        bool nextEnabled = true;
        qreal iconSize = 24;
        QString previousTooltip;
        QString nextTooltip;
        QString labelTapLabel;
    };

    explicit AppPeriodNav(Options options, QWidget *parent = nullptr);

    // The owner's new period (and whether moving forward is allowed now).
    void setLabel(const QString &label, const QString &caption = QString());
    void setNextEnabled(bool enabled);

    void goPrevious();
    void goNext();
    // The end of a horizontal drag on the label, in px per second (negative: to the left).
    void handleSwipeVelocity(qreal velocity);

    int direction() const { return direction_; }
    QString label() const { return options_.label; }
    QString caption() const { return options_.caption; }
    bool isNextDimmed() const { return !options_.nextEnabled; }
    QAbstractButton *previousButton() const { return previous_; }
    QAbstractButton *nextButton() const { return next_; }
    QWidget *labelArea() const { return labelArea_; }
    bool isSwitching() const;

    static constexpr qreal kSwipeVelocity = 48;

private:
    friend class PeriodLabelArea;
    Options options_;
    int direction_ = 1;
    QAbstractButton *previous_;
    QAbstractButton *next_;
    QWidget *labelArea_;
};

} // namespace common
