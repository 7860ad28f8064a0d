/*
 * Shows a sheet that asks why a discount request is rejected and returns the reason, or none when
 * the sheet closes without one. Submitting checks the text: valid content pops the route with it,
 * while invalid content sets a message key and leaves the sheet open. The message's text and
 * visibility follow from that key, which the next edit clears.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/discount_request/discount_request_reject_sheet.h"

#include "common/inputs/app_text_area.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_popup_aware_sheet.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "features/offers/utils/discount_request_reason_validation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QVBoxLayout>

namespace features::offers {

namespace {

constexpr qreal kUnboundedMaxHeight = 480;

// The reject sheet's content: the reason and its validation message. It closes with the
// trimmed reason; the caller rejects the request.
class DiscountRequestRejectSheetBody : public QWidget {
public:
    DiscountRequestRejectSheetBody()
    {
        setObjectName(QStringLiteral("discountRequestRejectSheet"));
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QLabel *title = makeVyrelLabel(QString(), theme.typography.step(4).withSize(17).withWeight(600));
        title->setObjectName(QStringLiteral("discountRequestRejectTitle"));
        title->setWordWrap(true);
        VyrelThemeScope::colorLabel(title, &VyrelColorScheme::foreground);
        VyrelThemeScope::translateLabel(title, QStringLiteral("discount_request_reject_title"));
        column->addWidget(title);
        column->addSpacing(6);
        QLabel *hint = makeVyrelLabel(QString(), theme.typography.step(4).withSize(13).withWeight(400));
        hint->setObjectName(QStringLiteral("discountRequestRejectHint"));
        hint->setWordWrap(true);
        VyrelThemeScope::colorLabel(hint, &VyrelColorScheme::mutedForeground);
        VyrelThemeScope::translateLabel(hint, QStringLiteral("discount_request_reject_hint"));
        column->addWidget(hint);
        column->addSpacing(16);
        reason_ = new AppTextArea(AppTextArea::Options{
            .label = LabelTranslation::translate(QStringLiteral("discount_request_reject_reason_label")),
            .hint = LabelTranslation::translate(QStringLiteral("discount_request_reject_reason_hint")),
            .capitalization = AppTextCapitalization::sentences,
            .maxLength = DiscountRequestReasonValidation::kMaxLength,
            .maxLines = 4,
            .minLines = 3,
        });
        reason_->setObjectName(QStringLiteral("discountRequestRejectReasonField"));
        // An edit removes the message even if the new text is still invalid; the reason is checked
        // again only on the next submit.
        connect(reason_, &AppTextArea::textChanged, this, [this] { setValidationKey(QString()); });
        column->addWidget(reason_);
        validation_ = makeVyrelLabel(QString(), theme.typography.step(4).withSize(12).withWeight(500));
        validation_->setObjectName(QStringLiteral("discountRequestRejectValidation"));
        validation_->setWordWrap(true);
        validation_->setContentsMargins(0, 6, 0, 0);
        VyrelThemeScope::colorLabel(validation_, &VyrelColorScheme::error);
        // Translates from the stored key rather than from the text on display, so a message that
        // is showing follows a change of language. The key is already constructed, and empty, at
        // this point.
        VyrelThemeScope::followLanguage(validation_, [this] {
            validation_->setText(validationKey_.isEmpty() ? QString() : LabelTranslation::translate(validationKey_));
        });
        // Hidden directly, because setValidationKey() returns early for an unchanged key and so
        // would not hide the label while the key is still empty.
        validation_->hide();
        column->addWidget(validation_);
        column->addSpacing(20);

        auto *reject = new AppDestructiveSecondaryButton(
            [this] { submit(); }, LabelTranslation::translate(QStringLiteral("discount_request_reject_action")));
        reject->setObjectName(QStringLiteral("discountRequestRejectSubmitButton"));
        reject->setExpanded(true);
        column->addWidget(reject);
        column->addSpacing(8);
        // Pops without a value, which the opening function reports as none. Nothing is awaited in
        // this sheet, so cancelling needs no guard.
        auto *cancel = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this); },
                                              LabelTranslation::translate(QStringLiteral("cancel")),
                                              std::nullopt, false, true, 44);
        cancel->setObjectName(QStringLiteral("discountRequestRejectCancelButton"));
        column->addWidget(cancel);
    }

private:
    void submit()
    {
        // Trimmed before the check, so the text that is checked is the very text returned: "  too
        // low " closes the sheet with "too low".
        const QString reason = reason_->text().trimmed();
        if (!DiscountRequestReasonValidation::hasValidContent(reason)) {
            setValidationKey(QStringLiteral("discount_request_reject_reason_required"));
            return;
        }
        AppNavigator::popRouteOf(this, reason);
    }

    // Keeps the key, the label's text and its visibility in step; change the key only through
    // here, or the label shows an outdated message.
    void setValidationKey(const QString &key)
    {
        // Every edit calls this with an empty key, so typing with no message showing ends here
        // without touching the label.
        if (key == validationKey_)
            return;
        validationKey_ = key;
        validation_->setText(key.isEmpty() ? QString() : LabelTranslation::translate(key));
        validation_->setVisible(!key.isEmpty());
    }

    AppTextArea *reason_;
    QLabel *validation_;
    // Translation key of the message on display, empty when there is none.
    QString validationKey_;
};

} // namespace

QCoro::Task<std::optional<QString>> showDiscountRequestRejectSheet(QWidget *context)
{
    const bool side = AppAdaptiveVyrelSheet::isSideSheet(context);
    // The builder captures only `side`, worked out beforehand from the opener's context, because
    // its own argument can be null.
    QFuture<QVariant> closed = showAppPopupAwareSheet(context, [side](QWidget *sheetContext) -> QWidget * {
        auto *body = new DiscountRequestRejectSheetBody;
        body->setAutoFillBackground(false);
        // Inside a popup the builder gets no sheet context: the body goes into a dialog alone.
        const bool asSheet = sheetContext != nullptr;
        // The adaptive options are computed from the sheet context, so the case without one has to
        // return before they are asked for.
        if (!asSheet)
            return appPaddedSheetBody(body, false, false);
        return appShrinkWrappedSheetBody(
            body, appAdaptiveSheetBodyOptions(sheetContext, side, kUnboundedMaxHeight, QStringLiteral("discountRequestRejectScroll")));
    });
    const QVariant result = co_await closed;
    // An invalid variant would convert to an empty string, which the caller could take for a
    // reason. Checking the type keeps a cancelled sheet distinct from a submitted one.
    if (result.metaType() != QMetaType::fromType<QString>())
        co_return std::nullopt;
    co_return result.toString();
}

} // namespace features::offers
