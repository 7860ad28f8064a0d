#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace common {
class AppLoadingPrimaryButton;
class AppDestructiveSecondaryButton;
class AppSecondaryButton;
} // namespace common

namespace features::offers {

// The warning panel of an offer whose discount request waits for an answer: who asked whom,
// the reason, and the answers the signed-in user may give.
class DiscountRequestPendingBanner : public QWidget {
    Q_OBJECT

public:
    struct Options {
        DiscountRequest request;
        QString requesterName;
        QString managerName;
        bool canFulfill = false;
        bool canReject = false;
        bool canCancel = false;
        bool busy = false;
        std::function<void()> onFulfill;
        std::function<void()> onReject;
        std::function<void()> onCancel;
    };

    explicit DiscountRequestPendingBanner(Options options, QWidget *parent = nullptr);

    const DiscountRequest &request() const { return options_.request; }
    bool isBusy() const { return options_.busy; }
    // Disables every button; the fulfil button spins instead of showing its label.
    void setBusy(bool busy);

    // Null when the user may not take that action.
    common::AppLoadingPrimaryButton *fulfillButton() const { return fulfill_; }
    common::AppDestructiveSecondaryButton *rejectButton() const { return reject_; }
    common::AppSecondaryButton *cancelButton() const { return cancel_; }
    QString metaText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options options_;
    QLabel *title_ = nullptr;
    QLabel *meta_ = nullptr;
    QLabel *reason_ = nullptr;
    common::AppLoadingPrimaryButton *fulfill_ = nullptr;
    common::AppDestructiveSecondaryButton *reject_ = nullptr;
    common::AppSecondaryButton *cancel_ = nullptr;
};

} // namespace features::offers
