/*
 * Shows a pending discount request with its reason and the actions the options permit. The
 * constructor builds the labels and buttons, then hands styling and wording to theme and language
 * callbacks, and ends by applying the busy state. That state lives in options_, where the button
 * handlers read it at click time, so setBusy() governs both how the buttons look and whether they
 * act. The background is painted by the widget itself.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/discount_request_pending_banner.h"

#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_warning_panel_colors.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace features::offers {

namespace {

constexpr int kPadding = 14;
constexpr int kCancelHeight = 44;

} // namespace

DiscountRequestPendingBanner::DiscountRequestPendingBanner(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("discountRequestPendingBanner"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(6);

    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("discountRequestPendingTitle"));
    title_->setWordWrap(true);
    meta_ = new QLabel;
    meta_->setObjectName(QStringLiteral("discountRequestPendingMeta"));
    meta_->setWordWrap(true);
    reason_ = new QLabel(options_.request.reason);
    reason_->setObjectName(QStringLiteral("discountRequestPendingReason"));
    reason_->setWordWrap(true);
    // The reason is free text; with QLabel's automatic format, text that looks like markup would
    // be rendered as rich text.
    reason_->setTextFormat(Qt::PlainText);
    column->addWidget(title_);
    column->addWidget(meta_);
    column->addWidget(reason_);

    // The extra gap separates texts from buttons and is left out when no button follows.
    if (options_.canFulfill || options_.canReject || options_.canCancel)
        column->addSpacing(6);
    // A button is built only when its action is permitted, which is why the language callback and
    // setBusy() test each pointer first.
    if (options_.canFulfill) {
        fulfill_ = new AppLoadingPrimaryButton(false, [this] {
            // Reads the current options through `this`, so a later setBusy(true) also stops this
            // handler. A callback that was not supplied is skipped, as calling an empty
            // std::function throws.
            if (!options_.busy && options_.onFulfill)
                options_.onFulfill();
        }, QString());
        fulfill_->setObjectName(QStringLiteral("discountRequestFulfillButton"));
        fulfill_->setExpanded(true);
        column->addWidget(fulfill_);
    }
    if (options_.canReject) {
        reject_ = new AppDestructiveSecondaryButton([this] {
            if (!options_.busy && options_.onReject)
                options_.onReject();
        }, QString());
        reject_->setObjectName(QStringLiteral("discountRequestRejectButton"));
        reject_->setExpanded(true);
        column->addWidget(reject_);
    }
    if (options_.canCancel) {
        cancel_ = new AppSecondaryButton([this] {
            if (!options_.busy && options_.onCancel)
                options_.onCancel();
        }, QString(), std::nullopt, false, true, kCancelHeight);
        cancel_->setObjectName(QStringLiteral("discountRequestCancelButton"));
        column->addWidget(cancel_);
    }

    // Fonts and colours are set here and not at creation, so that a theme change can apply them
    // again.
    VyrelThemeScope::followTheme(this, [this] {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        applyVyrelTextStyle(title_, theme.typography.step(4).withSize(14).withWeight(700).withColor(theme.colors.foreground));
        applyVyrelTextStyle(meta_, theme.typography.step(4).withSize(12).withWeight(500).withColor(theme.colors.mutedForeground));
        applyVyrelTextStyle(reason_, theme.typography.step(4).withSize(13).withWeight(400).withColor(theme.colors.foreground));
        // The labels repaint on their own, but the panel's colours are read in paintEvent(), which
        // needs this request.
        update();
    });
    // Title, meta line and button texts are set only here, so this must come after the buttons are
    // built.
    VyrelThemeScope::followLanguage(this, [this] {
        title_->setText(LabelTranslation::translate(QStringLiteral("discount_request_pending_title")));
        meta_->setText(metaText());
        if (fulfill_)
            fulfill_->setText(LabelTranslation::translate(QStringLiteral("discount_request_fulfill_action")));
        if (reject_)
            reject_->setText(LabelTranslation::translate(QStringLiteral("discount_request_reject_action")));
        if (cancel_)
            cancel_->setText(LabelTranslation::translate(QStringLiteral("discount_request_cancel_action")));
    });
    // Comes last because it acts on the buttons: a banner created busy starts with them disabled.
    setBusy(options_.busy);
}

// Translates the sentence anew on each call and fills in the same two names, whose order the
// translation decides.
QString DiscountRequestPendingBanner::metaText() const
{
    return LabelTranslation::translate(QStringLiteral("discount_request_pending_meta"))
        .replace(QStringLiteral("{requester}"), options_.requesterName)
        .replace(QStringLiteral("{manager}"), options_.managerName);
}

void DiscountRequestPendingBanner::setBusy(bool busy)
{
    options_.busy = busy;
    if (fulfill_) {
        // Only the fulfil button shows a loading state; the other two are merely disabled,
        // whichever action is running.
        fulfill_->setLoadingState(busy);
        fulfill_->setEnabled(!busy);
    }
    if (reject_)
        reject_->setEnabled(!busy);
    if (cancel_)
        cancel_->setEnabled(!busy);
}

void DiscountRequestPendingBanner::paintEvent(QPaintEvent *)
{
    const qreal radius = KorvalineVyrelTheme::cardBorderRadius();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppWarningPanelColors::border(VyrelThemeScope::isDark()), 1));
    p.setBrush(AppWarningPanelColors::background(VyrelThemeScope::isDark()));
    // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the border inside
    // the widget: at width 200 the path runs from 0.5 to 199.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace features::offers
