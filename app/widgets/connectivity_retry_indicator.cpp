#include "app/widgets/connectivity_retry_indicator.h"

#include "common/widgets/app_circular_progress.h"

#include <QHBoxLayout>

ConnectivityRetryIndicator::ConnectivityRetryIndicator(bool isDark, QWidget *parent)
    : QWidget(parent)
    , progress_(new AppCircularProgress(18, colorFor(isDark), this))
{
    setObjectName(QStringLiteral("ConnectivityRetryIndicator"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 13, 0, 13);
    row->addWidget(progress_, 0, Qt::AlignCenter);
}

QColor ConnectivityRetryIndicator::colorFor(bool isDark)
{
    return isDark ? QColor(0xFF0858E6) : QColor(0xFF2E4568);
}

void ConnectivityRetryIndicator::setDark(bool isDark)
{
    progress_->setColor(colorFor(isDark));
}
