#include "app/widgets/connectivity_retry_button.h"

#include "app/widgets/connectivity_retry_indicator.h"
#include "common/widgets/app_primary_button.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_icon_data.h"

#include <QHBoxLayout>

ConnectivityRetryButton::ConnectivityRetryButton(bool isDark, bool isChecking, std::function<void()> onRetry,
                                                 bool showIndicatorWhileChecking, QWidget *parent)
    : QWidget(parent)
    , onRetry_(std::move(onRetry))
    , showIndicatorWhileChecking_(showIndicatorWhileChecking)
    , button_(new AppPrimaryButton(nullptr, LabelTranslation::translate(QStringLiteral("connectivity_retry_button")),
                                   AppIconData::duziva(0xE010)))
    , indicator_(new ConnectivityRetryIndicator(isDark))
{
    setObjectName(QStringLiteral("ConnectivityRetryButton"));
    button_->setObjectName(QStringLiteral("connectivityRetryButton"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button_, 0, Qt::AlignCenter);
    row->addWidget(indicator_, 0, Qt::AlignCenter);
    setState(isDark, isChecking);
}

void ConnectivityRetryButton::setState(bool isDark, bool isChecking)
{
    indicator_->setDark(isDark);
    const bool showIndicator = showIndicatorWhileChecking_ && isChecking;
    indicator_->setVisible(showIndicator);
    button_->setVisible(!showIndicator);
    // A button without a press action is the kit's disabled button.
    button_->setOnPressed(isChecking ? std::function<void()>() : onRetry_);
}
