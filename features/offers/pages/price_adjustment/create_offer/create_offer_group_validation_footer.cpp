/*
 * Turns the optional translation keys returned by a callback into at most three distinct
 * translated lines in the input-error colour. The keys are pulled afresh on each refresh, and the
 * stored lines, the label text and the widget's visibility are then updated together. A change of
 * the shown flag and a language change both go through that same refresh.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_group_validation_footer.h"

#include "core/localization/label_translation.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::offers {

namespace {
constexpr int kMaxLines = 3;
}

CreateOfferGroupValidationFooter::CreateOfferGroupValidationFooter(Messages messages, QWidget *parent)
    : QWidget(parent)
    , messages_(std::move(messages))
    , label_(new QLabel)
{
    setObjectName(QStringLiteral("createOfferValidationFooter"));
    label_->setWordWrap(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 4);
    column->addWidget(label_);
    VyrelThemeScope::followTheme(this, [this] {
        label_->setFont(VyrelThemeScope::current().typography.step(4).withSize(12).font());
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, AppUiColorConstants::inputError());
        label_->setPalette(palette);
    });
    VyrelThemeScope::followLanguage(this, [this] { refresh(); });
    hide();
}

void CreateOfferGroupValidationFooter::setShown(bool shown)
{
    shown_ = shown;
    refresh();
}

void CreateOfferGroupValidationFooter::refresh()
{
    lines_.clear();
    if (shown_ && messages_) {
        for (const std::optional<QString> &key : messages_()) {
            if (!key)
                continue;
            const QString line = LabelTranslation::translate(*key);
            // Compares the translated text, not the key, so two keys with the same wording take
            // one line.
            if (!lines_.contains(line))
                lines_.append(line);
            // The cap counts kept lines: for texts A, A, B, C, D the loop ends after C.
            if (lines_.size() == kMaxLines)
                break;
        }
    }
    label_->setText(lines_.join(QLatin1Char('\n')));
    setVisible(!lines_.isEmpty());
}

} // namespace features::offers
