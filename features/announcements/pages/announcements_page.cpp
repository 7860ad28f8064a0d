/*
 * Shows one of two views by role: root users and managers get a compose form with a cooldown above
 * the sent history, other signed-in users get an inbox. initializePage waits for the first results
 * behind a skeleton, then clears loading_ and has rebuild put up the real content. A timer
 * advances now_, and the stream of the newest creation time feeds latestCreatedAt_;
 * refreshCooldown combines the two for the form. rebuild also runs when the user changes, and
 * replaces the content just when the account or the sending role differs from what it was built
 * for.
 */
#include "features/features_namespace.h"
#include "features/announcements/pages/announcements_page.h"

#include "common/widgets/settings_single_column_page_body.h"
#include "core/utils/app_clock.h"
#include "core/utils/caught.h"
#include "core/utils/completer.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/announcements/controllers/announcement_compose_controller.h"
#include "features/announcements/pages/announcement_detail_page.h"
#include "features/announcements/services/announcement_read_service.h"
#include "features/announcements/services/announcement_service.h"
#include "features/announcements/domain/announcement_push_formatter.h"
#include "features/announcements/domain/announcement_send_cooldown.h"
#include "features/announcements/utils/announcements_page_send_handler.h"
#include "features/announcements/widgets/announcement_compose_form.h"
#include "features/announcements/widgets/announcement_section_card.h"
#include "features/announcements/widgets/announcements_admin_history_list.h"
#include "features/announcements/widgets/announcements_page_skeleton.h"
#include "features/announcements/widgets/announcements_user_inbox_list.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/notifications/services/back_end_time_service.h"
#include "features/settings/controllers/users_controller.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace features::announcements {

namespace {

constexpr int kClockIntervalMs = 1000;

// False when nobody is signed in. The answer selects the view, the sources loaded first and the
// skeleton's shape.
bool canSendAnnouncements(const std::optional<auth::AppUser> &user)
{
    return user && (user->isRoot() || user->isManager());
}

// Local time shifted onto the back end's clock. The clock counts microseconds and is cut to
// milliseconds: 5,000,000 with an offset of 250 ms gives 5,250 ms since the epoch.
QDateTime clockNow(std::chrono::milliseconds backEndOffset)
{
    return QDateTime::fromMSecsSinceEpoch(AppClock::instance().nowMicroseconds() / 1000 + backEndOffset.count());
}

} // namespace

AnnouncementsPage::AnnouncementsPage(QWidget *parent)
    : QWidget(parent)
    , compose_(std::make_shared<AnnouncementComposeController>())
    , body_(new SettingsSingleColumnPageBody)
    , clock_(new QTimer(this))
    , now_(clockNow(backEndOffset_))
{
    setObjectName(QStringLiteral("announcementsPage"));
    auto *header = new AppNestedPageHeader(QString(), std::nullopt, {}, true, [this] { AppNavigator::popRouteOf(this); });
    VyrelThemeScope::translateLabel(header->titleLabel(), QStringLiteral("settings_announcements"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body_, header));

    clock_->setInterval(kClockIntervalMs);
    connect(clock_, &QTimer::timeout, this, [this] { refreshClock(); });
    clock_->start();
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this, [this] { rebuild(); });
    // Called before loading starts, so the page has content while initializePage waits.
    rebuild();
    DetachedTask::start(initializePage());
}

AnnouncementsPage::~AnnouncementsPage()
{
    // Ends the stream that feeds the cooldown, which otherwise has no tie to the page's lifetime
    // beyond the guarded pointer in its callbacks.
    latestSubscription_.cancel();
}

AnnouncementComposeForm *AnnouncementsPage::composeForm() const
{
    return form_;
}

AnnouncementsAdminHistoryList *AnnouncementsPage::historyList() const
{
    return history_;
}

AnnouncementsUserInboxList *AnnouncementsPage::inboxList() const
{
    return inbox_;
}

QCoro::Task<void> AnnouncementsPage::open(QWidget *context)
{
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    QFuture<QVariant> closed = navigator->push(new AppPageRoute([] { return new AnnouncementsPage; }));
    co_await closed;
}

QCoro::Task<void> AnnouncementsPage::initializePage()
{
    // A copy, not a reference: it is used across several waits, during which the controller's user
    // may change. The choice of streams and the later role checks thus agree with each other.
    const std::optional<auth::AppUser> user = auth::AuthController::instance().currentUser();
    if (user) {
        // The first value (or failure) of each source; failures only end the loading.
        Completer<void> first;
        Completer<void> second;
        AnnouncementSubscription a;
        AnnouncementSubscription b;
        // The streams end with the loading, or where the wait stops for a page that has gone.
        const auto endStreams = qScopeGuard([&a, &b] {
            a.cancel();
            b.cancel();
        });
        // QCoro tasks begin running when called, so the users load while the first stream is
        // already being opened. The task is kept here to be awaited afterwards.
        std::optional<QCoro::Task<void>> users;
        if (canSendAnnouncements(user)) {
            users.emplace(loadUsersForCompose());
            a = AnnouncementService::instance().streamAdminAnnouncements(
                [first](const QList<CompanyAnnouncement> &) mutable { first.complete(); },
                [first](std::exception_ptr) mutable { first.complete(); });
            // A sender has one stream to wait for, so the second completer is finished at once;
            // without this the wait on it below would never end.
            second.complete();
        } else {
            a = AnnouncementService::instance().streamInboxAnnouncements(
                user->id(), [first](const QList<CompanyAnnouncement> &) mutable { first.complete(); },
                [first](std::exception_ptr) mutable { first.complete(); });
            b = AnnouncementReadService::instance().streamReadAnnouncementIds(
                user->id(), [second](const QSet<QString> &) mutable { second.complete(); },
                [second](std::exception_ptr) mutable { second.complete(); });
        }
        if (users)
            co_await caught(std::move(*users));
        if (canSendAnnouncements(user)) {
            const std::chrono::milliseconds offset = co_await whileAlive(this, notifications::BackEndTimeService::offset());
            backEndOffset_ = offset;
            // now_ is set again at once. Until the offset is known it follows the local clock, and
            // the cooldown would be measured against the wrong time until the next tick.
            now_ = clockNow(offset);
        }
        co_await first;
        co_await whileAlive(this, second);
    }
    // The flag must fall before rebuild, which shows the skeleton while it is set. The empty uid
    // then matches no signed-in user, so the shortcut in rebuild can't skip the first real build.
    loading_ = false;
    builtForUid_.clear();
    rebuild();
}

QCoro::Task<void> AnnouncementsPage::loadUsersForCompose()
{
    settings::UsersController &users = settings::UsersController::instance();
    // The wait comes first because the lists are read from the controller directly below.
    co_await whileAlive(this, users.startWatching());
    // The picker keeps the users of this first load.
    compose_->setUsers(users.users(), users.activeByUserId(), users.canManageUsers());
    // Read after the wait, so the sender is the user signed in now and not the one from when
    // loading began.
    const std::optional<auth::AppUser> &user = auth::AuthController::instance().currentUser();
    if (user)
        compose_->setSenderUserId(user->id());
}

void AnnouncementsPage::refreshClock()
{
    // The time is recomputed from the clock on each tick and not advanced by a second, so late or
    // missed ticks cause no drift.
    now_ = clockNow(backEndOffset_);
    refreshCooldown();
}

void AnnouncementsPage::takeLatestCreatedAt(const std::optional<QDateTime> &createdAt)
{
    // latestSeen_ holds the value as received and latestCreatedAt_ the limited one. Say 12:00:10
    // arrives when now_ is 12:00:00: it counts from 12:00:00. If the same value arrives again at
    // 12:00:05, limiting it anew would give 12:00:05 and start the cooldown over; this test
    // prevents that.
    if (createdAt == latestSeen_)
        return;
    latestSeen_ = createdAt;
    // A moment ahead of the back end's time (written by a clock that ran ahead before the back
    // end stamped announcements itself) counts from when this page first saw it, so the cooldown
    // never lasts longer than the interval.
    latestCreatedAt_ = createdAt ? std::optional<QDateTime>(std::min(*createdAt, now_)) : std::nullopt;
}

void AnnouncementsPage::refreshCooldown()
{
    // The inbox view creates no form, yet the timer runs there too, hence the test.
    if (form_)
        form_->setCooldownRemaining(AnnouncementSendCooldown::remaining(latestCreatedAt_, now_));
}

void AnnouncementsPage::pressSend()
{
    // The sending state is kept on the page as well as in the form, so a form built during a send
    // can be given it. The form is tested again in the callback because it may be gone by the time
    // the send reports back.
    DetachedTask::start(AnnouncementsPageSendHandler::onSendPressed(
        compose_, this, sending_, [this] { refreshCooldown(); },
        [this](bool sending) {
            sending_ = sending;
            if (form_)
                form_->setSending(sending);
        }));
}

void AnnouncementsPage::openDetail(const CompanyAnnouncement &announcement)
{
    // The announcement from the list is handed over too, so the detail page has something to show
    // before its own stream delivers.
    DetachedTask::start(AnnouncementDetailPage::open(this, announcement.id(), announcement));
}

void AnnouncementsPage::rebuild()
{
    const std::optional<auth::AppUser> &user = auth::AuthController::instance().currentUser();
    const QString uid = user ? user->id() : QString();
    const bool sender = canSendAnnouncements(user);
    // A change that leaves account and role alone, such as a new name, keeps the existing widgets
    // and refreshes just the sender details. A manager who loses that role fails the role test and
    // gets the inbox. Without a signed-in user the shortcut is never taken.
    if (!loading_ && uid == builtForUid_ && sender == builtAsSender_ && !uid.isEmpty()) {
        if (sender) {
            compose_->setSenderUserId(uid);
            if (form_)
                form_->setSenderDisplayName(AnnouncementPushFormatter::resolveSenderDisplayName(user->email(), user->name()));
        }
        return;
    }
    // The old stream and both moments go before anything new is built, so one account's cooldown
    // can't carry over to the next.
    latestSubscription_.cancel();
    latestCreatedAt_.reset();
    latestSeen_.reset();
    // Content built while loading is a placeholder, so it is recorded under no uid and doesn't
    // count as built for this user.
    builtForUid_ = loading_ ? QString() : uid;
    builtAsSender_ = sender;
    if (!user) {
        body_->setContent(new QWidget);
        return;
    }
    if (loading_) {
        body_->setContent(new AnnouncementsPageSkeleton(sender));
        return;
    }

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("announcementsPageBody"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(24);
    const QPointer<AnnouncementsPage> self(this);
    auto open = [self](const CompanyAnnouncement &announcement) {
        if (self)
            self->openDetail(announcement);
    };
    if (sender) {
        compose_->setSenderUserId(uid);
        form_ = new AnnouncementComposeForm(compose_, [this] { pressSend(); });
        form_->setSenderDisplayName(AnnouncementPushFormatter::resolveSenderDisplayName(user->email(), user->name()));
        // A send may still be running from before the rebuild; the new form has to show that as
        // well.
        form_->setSending(sending_);
        column->addWidget(form_);
        // Subscribed after form_ is set, so a value delivered straight away finds the new form.
        latestSubscription_ = AnnouncementService::instance().streamLatestAnnouncementCreatedAt(
            [self](const std::optional<QDateTime> &createdAt) {
                if (!self)
                    return;
                self->takeLatestCreatedAt(createdAt);
                self->refreshCooldown();
            },
            // Without the newest moment no cooldown is shown.
            [self](std::exception_ptr) {
                if (!self)
                    return;
                self->takeLatestCreatedAt(std::nullopt);
                self->refreshCooldown();
            });
        history_ = new AnnouncementsAdminHistoryList(AnnouncementService::instance(), open);
        column->addWidget(new AnnouncementSectionCard(QStringLiteral("announcement_history_title"), history_, QMargins()));
    } else {
        inbox_ = new AnnouncementsUserInboxList(uid, AnnouncementService::instance(), AnnouncementReadService::instance(), open);
        column->addWidget(new AnnouncementSectionCard(QStringLiteral("announcement_inbox_title"), inbox_, QMargins()));
    }
    column->addStretch(1);
    body_->setContent(content);
    // Gives a new form its cooldown now instead of at the next tick, up to a second later.
    refreshCooldown();
}

} // namespace features::announcements
