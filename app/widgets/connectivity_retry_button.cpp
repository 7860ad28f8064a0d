/*
 * Holds a button and a spinner in one row and shows exactly one of them. setChecking() decides
 * which, and also gives the button its action or takes it away. The label is set by the language
 * follower, not at construction.
 */
#include "app/app_namespace.h"
#include "app/widgets/connectivity_retry_button.h"

#include "app/widgets/connectivity_retry_indicator.h"
#include "common/widgets/app_primary_button.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_icon_data.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>

namespace app {

ConnectivityRetryButton::ConnectivityRetryButton(bool isChecking, std::function<void()> onRetry,
                                                 bool showIndicatorWhileChecking, QWidget *parent)
    : QWidget(parent)
    , onRetry_(std::move(onRetry))
    , showIndicatorWhileChecking_(showIndicatorWhileChecking)
    // The only action where it is shown: focused, so Enter tries again.
    , button_(new AppPrimaryButton(nullptr, QString(), AppIconData::duziva(0xE010), true))
    , indicator_(new ConnectivityRetryIndicator)
{
    setObjectName(QStringLiteral("ConnectivityRetryButton"));
    button_->setObjectName(QStringLiteral("connectivityRetryButton"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button_, 0, Qt::AlignCenter);
    row->addWidget(indicator_, 0, Qt::AlignCenter);
    VyrelThemeScope::followLanguage(this, [this] {
        button_->setText(LabelTranslation::translate(QStringLiteral("connectivity_retry_button")));
    });
    // Comes last, as it needs both child widgets and is what first connects onRetry to the button.
    setChecking(isChecking);
}

// While checking, the spinner replaces the button if it was asked for; otherwise the button stays
// visible but disabled. When the check ends, the stored action is installed again.
void ConnectivityRetryButton::setChecking(bool isChecking)
{
    const bool showIndicator = showIndicatorWhileChecking_ && isChecking;
    indicator_->setVisible(showIndicator);
    button_->setVisible(!showIndicator);
    // A button without a press action is the kit's disabled button.
    button_->setOnPressed(isChecking ? std::function<void()>() : onRetry_);
}

} // namespace app
