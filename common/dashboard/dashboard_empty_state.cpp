#include "common/dashboard/dashboard_empty_state.h"

#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_duziva.h"

#include <QVBoxLayout>

DashboardEmptyState::DashboardEmptyState(const AppIconData &icon, const QString &titleKey,
                                         const QString &messageKey, bool dark, QWidget *parent)
    : QWidget(parent)
{
    const QColor muted = QColor::fromRgba(dark ? 0xFF92A6D8 : 0xFF6B7280);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);
    auto *glyph = new AppDuziva(icon, 56);
    glyph->setColor(muted);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    VyrelTextStyle title{QStringLiteral("Inter"), 15, 600,
                         dark ? QColor(Qt::white) : QColor::fromRgba(0xFF1A2744)};
    QLabel *titleLabel = makeVyrelLabel(LabelTranslation::translate(titleKey), title);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addSpacing(8);
    QLabel *message = makeVyrelLabel(LabelTranslation::translate(messageKey),
                                     VyrelTextStyle{QStringLiteral("Inter"), 13, 400, muted});
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    column->addStretch(1);
}
