/*
 * Supplies sample discount requests and a reject sheet harness for the widget tests. completed()
 * and rejected() start from request() and add only their own answer fields, so changing the base
 * record changes the expected rows of both. For the sheet, open() starts rejectInto() as a
 * coroutine, waits until the submit button is visible and hands back a shared outcome, which the
 * coroutine fills when the sheet closes.
 */
#pragma once

#include "common/inputs/app_text_area.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/pages/discount_request/discount_request_reject_sheet.h"
#include "tests/features/offers/ui/offers_ui_fixture.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>

#include <memory>
#include <vector>

// A request to the manager and its two answers, as the widgets show them.
inline cloud::Timestamp at(int day, int hour, int minute)
{
    return cloud::Timestamp::fromDateTime(QDateTime(QDate(2026, 3, day), QTime(hour, minute)));
}

inline DiscountRequest request(const QString &id, DiscountRequestStatus status)
{
    DiscountRequest r;
    r.id = id;
    r.offerId = QStringLiteral("offer-1");
    r.offerNumber = QStringLiteral("1001");
    r.customerTitle = QStringLiteral("Demir Yapı");
    r.requestedByUserId = QStringLiteral("u-sales");
    r.assignedManagerUserId = QStringLiteral("u-manager");
    // The padding is deliberate: the pending banner must show it as stored, while the history rows
    // must trim it.
    r.reason = QStringLiteral("  Long-standing customer  ");
    r.status = status;
    r.requestedAt = at(2, 9, 5);
    return r;
}

inline DiscountRequest completed(const QString &id)
{
    DiscountRequest r = request(id, DiscountRequestStatus::completed);
    r.completedAt = at(3, 14, 30);
    r.completedByUserId = QStringLiteral("u-root");
    return r;
}

inline DiscountRequest rejected(const QString &id)
{
    DiscountRequest r = request(id, DiscountRequestStatus::rejected);
    r.rejectedAt = at(4, 8, 0);
    r.rejectedByUserId = QStringLiteral("u-manager");
    r.rejectionReason = QStringLiteral(" Below cost ");
    return r;
}

// An id outside the table gives "?", so a row built from a wrong user id fails its comparison.
inline QString nameOf(const QString &id)
{
    static const QHash<QString, QString> names{{QStringLiteral("u-sales"), QStringLiteral("Selin Sales")},
                                               {QStringLiteral("u-manager"), QStringLiteral("Mert Manager")},
                                               {QStringLiteral("u-root"), QStringLiteral("Rana Root")}};
    return names.value(id, QStringLiteral("?"));
}

// A cancelled sheet leaves reason empty, just like one still open; only done tells the two apart.
struct RejectOutcome {
    bool done = false;
    std::optional<QString> reason;
};

inline QCoro::Task<void> rejectInto(QWidget *context, std::shared_ptr<RejectOutcome> out)
{
    out->reason = co_await showDiscountRequestRejectSheet(context);
    // Set last, so a test that has waited for done can read reason at once.
    out->done = true;
}

// The reject sheet over a plain page in a phone-sized window.
class DiscountRequestRejectSheetTest : public OffersUiFixture {
protected:
    void SetUp() override
    {
        OffersUiFixture::SetUp();
        page_ = new QWidget;
        window_ = std::make_unique<NavigatorWindow>(page_, QSize(500, 800));
    }

    std::shared_ptr<RejectOutcome> open(QWidget *context)
    {
        auto out = std::make_shared<RejectOutcome>();
        tasks_.push_back(rejectInto(context, out));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            auto *button = window_->find<QWidget>(QStringLiteral("discountRequestRejectSubmitButton"));
            return button && button->isVisible();
        }));
        return out;
    }

    AppTextArea *field() const { return window_->find<AppTextArea>(QStringLiteral("discountRequestRejectReasonField")); }
    QLabel *validation() const { return window_->find<QLabel>(QStringLiteral("discountRequestRejectValidation")); }
    void press(const char *name) const
    {
        window_->find<QAbstractButton>(QString::fromLatin1(name))->click();
    }

    std::vector<QCoro::Task<void>> tasks_;
    QWidget *page_ = nullptr;
};
