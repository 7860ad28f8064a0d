#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QWidget>

class QAbstractButton;

namespace common {
class AppInputBlocker;
}

namespace features::assembly_plan {

class AssemblyPlanController;
class AssemblyPlanPageBody;

// The installation calendar, pushed from the orders tab: a week or a month of planned days. It
// shows the controller's state and redraws on every change of it, of the theme, the language or
// the signed-in user; while the controller writes, the whole page takes no input.
class AssemblyPlanPage : public QWidget {
    Q_OBJECT

public:
    explicit AssemblyPlanPage(QWidget *parent = nullptr);
    // Tests: the page over a controller of their own.
    explicit AssemblyPlanPage(AssemblyPlanController &controller, QWidget *parent = nullptr);

    // Pushes the page over `context`; completes when it is closed.
    static QCoro::Task<void> open(QWidget *context);

    AssemblyPlanController &controller() const { return controller_; }
    AssemblyPlanPageBody *body() const { return body_; }
    // The header's way back to the period holding today; invisible and inert while it is shown.
    QAbstractButton *currentPeriodAction() const { return currentAction_; }
    QWidget *backAction() const { return back_; }
    common::AppInputBlocker *inputBlocker() const { return blocker_; }
    // Redraws from the controller now instead of after the current event.
    void refreshNow();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRefresh();
    void refreshCurrentAction();

    AssemblyPlanController &controller_;
    AssemblyPlanPageBody *body_ = nullptr;
    QAbstractButton *currentAction_ = nullptr;
    QWidget *currentActionHost_ = nullptr;
    QWidget *back_ = nullptr;
    common::AppInputBlocker *blocker_ = nullptr;
    QTimer *refresh_ = nullptr;
};

} // namespace features::assembly_plan
