/*
 * Builds a card for one answered discount request. rows() turns the request into label and value
 * pairs chosen by its status, and the constructor lays them out under a header with number, badge
 * and request time. User ids become names through the caller's function, and missing times or
 * reasons become a dash. The label width comes from the caller, who measures the labels from
 * rowLabelKeys() so that several cards can share one column.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/discount_request_history_entry_card.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "features/offers/utils/format_offer_date_time.h"
#include "features/offers/widgets/offer_detail_info_row_widget.h"
#include "features/offers/widgets/offer_detail_row_divider.h"
#include "features/offers/widgets/offer_list_discount_request_badge.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace features::offers {

namespace {


QString dateTimeOrDash(const std::optional<cloud::Timestamp> &instant, const QString &languageCode)
{
    return instant ? formatOfferDateTime(instant->toDateTime(), languageCode) : QStringLiteral("-");
}

// An absent reason and one made of spaces are treated alike; other text loses its outer spaces.
QString textOrDash(const std::optional<QString> &text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed;
}

// An empty std::function would throw when called, so without a resolver the id itself is shown.
QString nameOrEmpty(const DiscountRequestHistoryEntryCard::NameOf &nameOf, const QString &userId)
{
    return nameOf ? nameOf(userId) : userId;
}

// The key is read as Latin-1, which suits the plain ASCII keys used here.
OfferDetailInfoRow row(const char *key, const QString &value)
{
    return OfferDetailInfoRow{LabelTranslation::translate(QString::fromLatin1(key)), value};
}

} // namespace

// Keep this in step with rows(): a label used there but absent here is not measured, and the
// shared column may then be too narrow for it. It holds the labels of both outcomes, so the width
// does not depend on which statuses a list contains.
QStringList DiscountRequestHistoryEntryCard::rowLabelKeys()
{
    return {
        QStringLiteral("discount_request_history_requested_by"),
        QStringLiteral("discount_request_history_assigned_manager"),
        QStringLiteral("discount_request_history_accepted_at"),
        QStringLiteral("discount_request_history_accepted_by"),
        QStringLiteral("discount_request_history_request_reason"),
        QStringLiteral("discount_request_reason_label"),
        QStringLiteral("discount_request_history_rejected_at"),
        QStringLiteral("discount_request_history_rejected_by"),
        QStringLiteral("discount_request_history_rejection_reason"),
    };
}

QList<OfferDetailInfoRow> DiscountRequestHistoryEntryCard::rows(const DiscountRequest &request,
                                                                const QString &languageCode, const NameOf &nameOf)
{
    QList<OfferDetailInfoRow> rows{
        row("discount_request_history_requested_by", nameOrEmpty(nameOf, request.requestedByUserId)),
        row("discount_request_history_assigned_manager", nameOrEmpty(nameOf, request.assignedManagerUserId)),
    };
    // The two shared lines above are followed by three for a completed request and four for a
    // rejected one, making five or six in all. There is no default case, so a compiler can warn
    // when a new status is not handled.
    switch (request.status) {
    case DiscountRequestStatus::completed:
        rows << row("discount_request_history_accepted_at", dateTimeOrDash(request.completedAt, languageCode))
             << row("discount_request_history_accepted_by",
                    nameOrEmpty(nameOf, request.completedByUserId.value_or(QString())))
             << row("discount_request_history_request_reason", textOrDash(request.reason));
        break;
    case DiscountRequestStatus::rejected:
        // The request's reason comes first here and has another label than in the completed case,
        // because the rejection reason follows as a line of its own.
        rows << row("discount_request_reason_label", textOrDash(request.reason))
             << row("discount_request_history_rejected_at", dateTimeOrDash(request.rejectedAt, languageCode))
             << row("discount_request_history_rejected_by",
                    nameOrEmpty(nameOf, request.rejectedByUserId.value_or(QString())))
             << row("discount_request_history_rejection_reason", textOrDash(request.rejectionReason));
        break;
    // Not answered, so there is no answer time, person or outcome to add.
    case DiscountRequestStatus::pending:
    case DiscountRequestStatus::cancelled:
        break;
    }
    return rows;
}

// `request` is moved into request_ before the body runs, so everything below must read request_.
DiscountRequestHistoryEntryCard::DiscountRequestHistoryEntryCard(DiscountRequest request, int number, bool showNumber,
                                                                 QString languageCode, int labelWidth, NameOf nameOf,
                                                                 QWidget *parent)
    : QWidget(parent)
    , request_(std::move(request))
{
    setObjectName(QStringLiteral("discountRequestHistoryEntryCard"));
    if (showNumber) {
        // The placeholder lets each translation put the number where its grammar wants it.
        numberText_ = LabelTranslation::translate(QStringLiteral("discount_request_history_entry_number"))
                          .replace(QStringLiteral("{number}"), QString::number(number));
    }
    // Unlike the answer times, the request time is not optional and needs no dash. The text is
    // formatted once, in the language given at construction.
    requestedAtText_ = formatOfferDateTime(request_.requestedAt.toDateTime(), languageCode);
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 4);
    column->setSpacing(0);

    // This layout has no widget yet; its labels and badge get `content` as their parent when
    // addLayout() puts it into the column.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 6);
    header->setSpacing(8);
    if (showNumber) {
        QLabel *numberLabel = makeVyrelLabel(
            numberText_, theme.typography.step(4).withSize(13).withWeight(600).withColor(theme.colors.foreground));
        numberLabel->setObjectName(QStringLiteral("discountRequestHistoryEntryNumber"));
        VyrelThemeScope::colorLabel(numberLabel, &VyrelColorScheme::foreground);
        header->addWidget(numberLabel, 0, Qt::AlignVCenter);
    }
    // Anything but completed gets the rejected badge, so the card is meant only for requests that
    // were accepted or rejected.
    badge_ = new OfferListDiscountRequestBadge(request_.status == DiscountRequestStatus::completed
                                                   ? DiscountRequestListBadgeStatus::accepted
                                                   : DiscountRequestListBadgeStatus::rejected);
    header->addWidget(badge_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width and pushes the request time to the right edge.
    header->addStretch(1);
    QLabel *requestedAt = makeVyrelLabel(
        requestedAtText_, theme.typography.step(4).withSize(12).withWeight(400).withColor(theme.colors.mutedForeground));
    requestedAt->setObjectName(QStringLiteral("discountRequestHistoryRequestedAt"));
    VyrelThemeScope::colorLabel(requestedAt, &VyrelColorScheme::mutedForeground);
    header->addWidget(requestedAt, 0, Qt::AlignVCenter);
    column->addLayout(header);

    const QList<OfferDetailInfoRow> lines = rows(request_, languageCode, nameOf);
    for (int i = 0; i < lines.size(); ++i) {
        // Dividers go between rows only: five rows get four.
        if (i > 0)
            column->addWidget(new OfferDetailRowDivider(QStringLiteral("discountRequestHistoryRowDivider")));
        // The two flags mark the first and the last row; the last index follows from the status,
        // as rows() varies in length.
        auto *rowWidget = new OfferDetailInfoRowWidget(lines.at(i), labelWidth, i == 0, i == lines.size() - 1);
        rowWidgets_.append(rowWidget);
        column->addWidget(rowWidget);
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new DashboardListCard(content, {}, QMargins(), std::nullopt, true));
}

QString DiscountRequestHistoryEntryCard::numberText() const
{
    return numberText_;
}

QString DiscountRequestHistoryEntryCard::requestedAtText() const
{
    return requestedAtText_;
}

} // namespace features::offers
