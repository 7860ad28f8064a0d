#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace common {
class AppLoadingDestructiveSecondaryButton;
class AppSecondaryButton;
}

namespace features::orders {

// The assembly date's buttons: set it, or change and clear it. Clearing asks first and shows
// its own busy state; while busy the whole group takes no input.
class OrderDateFieldActions : public QWidget {
    Q_OBJECT

public:
    struct Options {
        bool hasDate = false;
        bool canEdit = false;
        bool canClear = false;
        QDate initialDate;
        std::function<QCoro::Task<void>(QDate date)> onPicked;
        std::function<QCoro::Task<void>()> onCleared;
    };

    explicit OrderDateFieldActions(Options options, QWidget *parent = nullptr);

    bool isBusy() const { return busy_; }
    // Null when not offered.
    AppSecondaryButton *setButton() const { return set_; }
    AppLoadingDestructiveSecondaryButton *clearButton() const { return clear_; }

    QCoro::Task<void> pick();
    QCoro::Task<void> clear();

private:
    void setBusy(bool busy);

    Options options_;
    bool busy_ = false;
    AppSecondaryButton *set_ = nullptr;
    AppLoadingDestructiveSecondaryButton *clear_ = nullptr;
};

} // namespace features::orders
