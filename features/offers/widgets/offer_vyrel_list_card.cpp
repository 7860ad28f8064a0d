/*
 * Assembles an offer's list entry from its options: a volume block in front, then a column with an
 * optional pending badge, customer, metadata, an optional line for orders and preparer, and a
 * footer. The children are built once in the constructor. Mouse, key and hover handlers keep the
 * pressed and hovered state and call onTap, while paintEvent() turns that state into a fill behind
 * the children. The customer label fits its own text to three lines whenever it is resized.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/offer_vyrel_list_card.h"

#include "common/widgets/app_elided_label.h"
#include "common/widgets/app_vyrel_item_ripple_constants.h"
#include "core/localization/label_translation.h"
#include "features/offers/utils/offer_list_discount_request_badge_style.h"
#include "features/offers/widgets/offer_list_discount_request_badge.h"
#include "features/offers/domain/offer_material_type.h"
#include "features/offers/utils/offer_vyrel_list_card_display.h"
#include "features/offers/widgets/offer_vyrel_list_card_footer.h"
#include "features/offers/widgets/offer_vyrel_tinted_badge.h"
#include "features/offers/widgets/offer_vyrel_volume_leading.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace features::offers {

namespace {

constexpr int kCustomerMaxLines = 3;

QFont textFont(int pixelSize, int weight)
{
    return VyrelThemeScope::current().typography.step(4).withSize(pixelSize).withWeight(weight).font();
}

// One line of the card, cut with an ellipsis when the row is too narrow.
AppElidedLabel *elidedLine(const QString &text, const QString &name, int pixelSize, int weight,
                           QColor VyrelColorScheme::*role)
{
    auto *label = new AppElidedLabel(text);
    label->setObjectName(name);
    label->setFont(textFont(pixelSize, weight));
    VyrelThemeScope::colorLabel(label, role);
    label->setAccessibleName(text);
    return label;
}

// The customer over at most three lines; a longer name ends in an ellipsis on the third.
class CustomerLabel : public QLabel {
public:
    explicit CustomerLabel(const QString &text)
        : full_(text)
    {
        setObjectName(QStringLiteral("offerCustomer"));
        setFont(textFont(14, 600));
        VyrelThemeScope::colorLabel(this, &VyrelColorScheme::foreground);
        setWordWrap(true);
        setAccessibleName(text);
        QLabel::setText(text);
        // The text's natural width is ignored, so a long name cannot widen the card; the label
        // takes the width the column gives it, and resizeEvent() fits the text to that.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMaximumHeight(kCustomerMaxLines * QFontMetrics(font()).lineSpacing());
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Clips from full_ and not from the text on display, so a name that was cut short gets its
        // words back when the card grows wider.
        QLabel::setText(clipped(width()));
    }

private:
    QString clipped(int width) const
    {
        const QFontMetrics m(font());
        // The tall rectangle leaves room for any number of lines, so the measured height depends
        // only on the width and the text.
        const QRect all = m.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, full_);
        if (width <= 0 || all.height() <= kCustomerMaxLines * m.lineSpacing())
            return full_;
        // Shorten until the text with its ellipsis fits into the three lines.
        QString text = full_;
        while (!text.isEmpty()) {
            // Drops one character at a time, so the first candidate that fits is also the longest.
            // Trimming keeps a space from standing before the ellipsis: "Anna " becomes "Anna…".
            text.chop(1);
            const QString candidate = text.trimmed() + QStringLiteral("…");
            if (m.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, candidate).height()
                <= kCustomerMaxLines * m.lineSpacing())
                return candidate;
        }
        // Reached only when not even the ellipsis alone fits the height limit.
        return full_;
    }

    QString full_;
};

} // namespace

OfferVyrelListCard::OfferVyrelListCard(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("offerListCard_") + options_.offer.id);
    // Refers to the member and not to the constructor's parameter, which has been moved from by
    // now.
    const Offer &offer = options_.offer;
    const QString &language = options_.languageCode;
    // A card that cannot be tapped takes no focus and keeps the normal cursor, so it does not look
    // or act like a button.
    if (isTappable()) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    leading_ = new OfferVyrelVolumeLeading(OfferVyrelListCardDisplay::formattedVolume(offer, language),
                                           offerListMaterialLabel(offer), isStainlessOffer(offer),
                                           offer.isOfficial);
    row->addWidget(leading_, 0, Qt::AlignTop);

    auto *main = new QWidget;
    // Presses on the texts and badges go through to the card, whose own handlers then treat them
    // as a tap.
    main->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Only a pending request gets a badge above the customer; the footer below receives the
    // request state whatever it is.
    if (options_.discountBadge == DiscountRequestListBadgeStatus::pending) {
        pending_ = new OfferVyrelTintedBadge(
            LabelTranslation::translate(OfferListDiscountRequestBadge::labelKey(DiscountRequestListBadgeStatus::pending)),
            [] { return OfferListDiscountRequestBadgeStyle::colors(DiscountRequestListBadgeStatus::pending); });
        pending_->setObjectName(QStringLiteral("offerPendingRequestBadge"));
        column->addWidget(pending_, 0, Qt::AlignLeft);
    }
    customer_ = new CustomerLabel(offer.customerTitle);
    column->addWidget(customer_);
    metadata_ = elidedLine(OfferVyrelListCardDisplay::metadataLine(offer, language),
                           QStringLiteral("offerMetadata"), 12, 400, &VyrelColorScheme::mutedForeground);
    column->addWidget(metadata_);
    if (options_.hasActiveOrder || options_.showPreparedBy) {
        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        if (options_.hasActiveOrder) {
            orders_ = new OfferVyrelTintedBadge(LabelTranslation::translate(QStringLiteral("badge_orders")),
                                                &AppListBadgeColors::activeOrder);
            orders_->setObjectName(QStringLiteral("offerOrdersBadge"));
            line->addWidget(orders_, 0, Qt::AlignVCenter);
        }
        if (options_.showPreparedBy) {
            // A name that is empty or only spaces shows as "-"; any other name is shown untrimmed.
            const QString name = options_.preparedByName.trimmed().isEmpty()
                ? QStringLiteral("-") : options_.preparedByName;
            preparedBy_ = elidedLine(name, QStringLiteral("offerPreparedBy"), 12, 400,
                                     &VyrelColorScheme::mutedForeground);
            line->addWidget(preparedBy_, 1, Qt::AlignVCenter);
        } else {
            // Without a name to fill the line, the stretch takes the spare width and keeps the
            // orders badge at the start.
            line->addStretch(1);
        }
        column->addLayout(line);
    }
    column->addSpacing(2);
    footer_ = new OfferVyrelListCardFooter(offer, language,
                                           OfferVyrelListCardDisplay::formattedPrice(offer, language),
                                           options_.discountBadge);
    column->addWidget(footer_);
    row->addWidget(main, 1);
    setAccessibleName(offer.customerTitle);
}

void OfferVyrelListCard::mousePressEvent(QMouseEvent *event)
{
    if (isTappable() && event->button() == Qt::LeftButton) {
        // Set only by a left press on a tappable card; mouseReleaseEvent() relies on this flag and
        // does not check the button again.
        pressed_ = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void OfferVyrelListCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    update();
    // A release outside the card cancels the tap. The callback comes last, after the pressed state
    // is cleared, so the handler touches no member once onTap has run.
    if (rect().contains(event->position().toPoint()) && options_.onTap)
        options_.onTap();
}

void OfferVyrelListCard::keyPressEvent(QKeyEvent *event)
{
    if (isTappable() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        options_.onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OfferVyrelListCard::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void OfferVyrelListCard::leaveEvent(QEvent *event)
{
    hovered_ = false;
    // Leaving the card also drops a press, so a later release does not count as a tap.
    pressed_ = false;
    update();
    QWidget::leaveEvent(event);
}

void OfferVyrelListCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The highlight goes first, so the translucent or solid hover and press fill lands on top of
    // it; it is painted for cards that cannot be tapped as well.
    if (options_.isHighlighted)
        p.fillRect(rect(), VyrelThemeScope::current().itemSelectedFill);
    if (!isTappable() || !(hovered_ || pressed_ || hasFocus()))
        return;
    const QColor base = VyrelThemeScope::current().colors.foreground;
    // A press outranks hover and keyboard focus, which share one colour: a card that is hovered
    // and pressed gets the splash colour.
    p.fillRect(rect(), pressed_ ? AppVyrelItemRippleConstants::splashColor(base)
                                : AppVyrelItemRippleConstants::hoverColor(base));
}

} // namespace features::offers
