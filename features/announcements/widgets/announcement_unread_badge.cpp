#include "features/features_namespace.h"
#include "features/announcements/widgets/announcement_unread_badge.h"

#include "features/announcements/utils/announcement_display_formatter.h"
#include "features/auth/controllers/auth_controller.h"
#include "ui/theme/app_list_badge_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace features::announcements {

namespace {

constexpr int kMinPillWidth = 20;
constexpr int kPillHeight = 20;

} // namespace

AnnouncementUnreadBadge::AnnouncementUnreadBadge(QWidget *parent)
    : QWidget(parent)
    , pill_(new QLabel)
{
    setObjectName(QStringLiteral("announcementUnreadBadge"));
    pill_->setObjectName(QStringLiteral("announcementUnreadPill"));
    pill_->setAlignment(Qt::AlignCenter);
    pill_->setMinimumWidth(kMinPillWidth);
    pill_->setFixedHeight(kPillHeight);
    pill_->setFont(VyrelThemeScope::current().typography.step(4).withSize(11).withWeight(600).font());
    const AppTintedBadgeColors colors = AppListBadgeColors::unreadPill();
    pill_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; padding: 0 6px; }")
                             .arg(colors.background.name(), colors.text.name())
                             .arg(kPillHeight / 2));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(pill_);
    pill_->hide();
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this, [this] { subscribe(); });
    subscribe();
}

AnnouncementUnreadBadge::~AnnouncementUnreadBadge()
{
    subscription_.cancel();
}

QString AnnouncementUnreadBadge::text() const
{
    return pill_->isHidden() ? QString() : pill_->text();
}

void AnnouncementUnreadBadge::subscribe()
{
    const std::optional<auth::AppUser> &user = auth::AuthController::instance().currentUser();
    const QString uid = user ? user->id() : QString();
    if (uid == uid_ && (subscription_.isActive() || uid.isEmpty()))
        return;
    subscription_.cancel();
    uid_ = uid;
    showCount(std::nullopt);
    if (uid.isEmpty())
        return;
    const QPointer<AnnouncementUnreadBadge> self(this);
    subscription_ = controller_.streamUnreadCount(
        uid,
        [self](int count) {
            if (self)
                self->showCount(count);
        },
        // A failed count hides the pill.
        [self](std::exception_ptr) {
            if (self)
                self->showCount(std::nullopt);
        });
}

void AnnouncementUnreadBadge::showCount(std::optional<int> count)
{
    const QString text = count ? AnnouncementDisplayFormatter::unreadBadgeText(*count) : QString();
    pill_->setText(text);
    pill_->setVisible(!text.isEmpty());
}

} // namespace features::announcements
