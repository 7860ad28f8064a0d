#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace ui { class AppTabPageScaffold; }

namespace features::reporting {

class ReportingCurrentPeriodButton;
class ReportingPeriodSelector;

// The reports tab: the period selector, then the cards the signed-in user's rights allow, filled
// from the controller's summary and trend; a placeholder while they load, an empty state for a
// period without figures, and a refusal for a user without access. It redraws whenever the
// controller, the user, the theme, the language or an exchange rate changes.
class ReportingPage : public QWidget {
    Q_OBJECT

public:
    explicit ReportingPage(QWidget *parent = nullptr);
    ~ReportingPage() override;

    enum class State { accessDenied, loading, noData, data };
    State state() const { return state_; }

    AppTabPageScaffold *scaffold() const { return scaffold_; }
    ReportingPeriodSelector *selector() const { return selector_; }
    ReportingCurrentPeriodButton *currentPeriodButton() const { return currentButton_; }
    QScrollArea *scroll() const { return scroll_; }
    // The cards on screen, top to bottom (empty unless the state is data).
    QList<QWidget *> cards() const { return cards_; }

    // Redraws at once; changes arrive coalesced on the event loop otherwise.
    void rebuild();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleRebuild();
    void rebuildContent();
    void jumpToTop();
    QCoro::Task<void> firstLoad();

    AppTabPageScaffold *scaffold_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    ReportingPeriodSelector *selector_ = nullptr;
    ReportingCurrentPeriodButton *currentButton_ = nullptr;
    QWidget *stateView_ = nullptr;
    QList<QWidget *> cards_;
    State state_ = State::loading;
    bool rebuildScheduled_ = false;
    bool firstLoadStarted_ = false;
};

} // namespace features::reporting
