#include "features/features_namespace.h"
#include "features/announcements/widgets/announcement_send_cooldown_banner.h"

#include "common/dashboard/dashboard_list_card.h"
#include "core/localization/label_translation.h"
#include "features/announcements/domain/announcement_send_cooldown.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>

namespace features::announcements {

namespace {

constexpr char32_t kInfoGlyph = 0xE547;

} // namespace

AnnouncementSendCooldownBanner::AnnouncementSendCooldownBanner(QWidget *parent)
    : QWidget(parent)
    , message_(new QLabel)
{
    setObjectName(QStringLiteral("announcementSendCooldownBanner"));
    message_->setObjectName(QStringLiteral("announcementSendCooldownMessage"));
    message_->setWordWrap(true);
    message_->setFont(VyrelThemeScope::current().typography.step(4).withSize(13).withWeight(500).font());
    VyrelThemeScope::colorLabel(message_, &VyrelColorScheme::foreground);
    auto *icon = new AppDuziva(AppIconData::duziva(kInfoGlyph), 20);
    VyrelThemeScope::followTheme(icon, [icon] { icon->setColor(AppUiColorConstants::snackBarWarningIcon()); });
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(message_, 1);
    auto *frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new DashboardListCard(content, {}, QMargins(14, 12, 14, 12)));
    VyrelThemeScope::followLanguage(this, [this] { relabel(); });
    relabel();
}

void AnnouncementSendCooldownBanner::setRemaining(std::chrono::milliseconds remaining)
{
    remaining_ = remaining;
    relabel();
}

QString AnnouncementSendCooldownBanner::text() const
{
    return message_->text();
}

void AnnouncementSendCooldownBanner::relabel()
{
    message_->setText(LabelTranslation::translate(QStringLiteral("announcement_send_cooldown_message"))
                          .replace(QStringLiteral("{time}"), AnnouncementSendCooldown::formatRemaining(remaining_)));
}

} // namespace features::announcements
