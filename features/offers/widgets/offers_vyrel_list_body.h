#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace features::offers {

struct OffersListRow;

// The offers tab's body: the skeleton while the list loads, the shown offers as animated cards
// that can be pulled to refresh, or the empty state (nothing at all, or nothing that matches).
// The page hands it the cells it draws from after every change; the cards' order-and-request
// badges and the tap action come from the offers list controller.
class OffersVyrelListBody : public QWidget {
    Q_OBJECT

public:
    struct State {
        QString languageCode;
        QList<Offer> offers;
        QList<Offer> shownOffers;
        // The user has offers, though the period or the search may find none of them.
        bool hasAnyOffers = false;
        bool isLoading = false;
        bool isSignedIn = false;
        QList<auth::AppUser> users;
    };

    enum class Shown { skeleton, list, empty, noResults };

    explicit OffersVyrelListBody(QWidget *parent = nullptr);
    ~OffersVyrelListBody() override;

    void setState(State state);
    Shown shown() const { return shown_; }
    // The animated list (also while it is not shown).
    QWidget *list() const;
    QWidget *currentView() const;

protected:
    bool event(QEvent *event) override;

private:
    void applyInsets();
    void showEmpty(Shown kind);
    // Once per highlighted offer, so the user can scroll away from it afterwards.
    void scrollHighlightedIntoView();

    QStackedLayout *stack_;
    QWidget *skeleton_;
    QWidget *listPage_;
    QWidget *listView_;
    QPointer<QWidget> empty_;
    QString emptyLook_;
    Shown shown_ = Shown::skeleton;
    State state_;
    std::optional<QString> scrolledToOfferId_;
};

} // namespace features::offers
