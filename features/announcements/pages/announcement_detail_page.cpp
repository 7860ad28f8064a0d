/*
 * Keeps one announcement on screen and builds its content anew when the stream, the signed-in
 * user, the theme or the language changes. The stream writes live_, which takes precedence over
 * given_, and rebuild checks that there is an announcement and that the user may see it before it
 * records the read and builds the labels. User names load separately: they go into statistics
 * already on screen, and later builds take them from namesById_. markedRead_ outlives the
 * rebuilds, so one page starts at most one receipt.
 */
#include "features/features_namespace.h"
#include "features/announcements/pages/announcement_detail_page.h"

#include "common/widgets/settings_single_column_page_body.h"
#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/announcements/services/announcement_read_service.h"
#include "features/announcements/services/announcement_service.h"
#include "features/announcements/utils/announcement_display_formatter.h"
#include "features/announcements/utils/announcement_policy.h"
#include "features/announcements/widgets/announcement_detail_admin_stats.h"
#include "features/announcements/widgets/announcement_detail_meta_row.h"
#include "features/announcements/widgets/announcement_list_empty_text.h"
#include "features/announcements/widgets/announcement_section_card.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/repositories/user_repository.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace features::announcements {

namespace {

// False when nobody is signed in. The result decides both the status row and the statistics, so
// the two appear and vanish together.
bool seesDelivery(const std::optional<auth::AppUser> &user)
{
    return user && (user->isRoot() || user->isManager());
}

QLabel *secondaryLine(const QString &text, const QString &objectName)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    // Sender names come from stored data; plain text keeps Qt from reading markup in them.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    VyrelThemeScope::colorLabel(label, &VyrelColorScheme::mutedForeground);
    return label;
}

// The page's message in place of the detail, centred.
QWidget *centredMessage(const QString &key)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 48, 16, 16);
    column->addWidget(new AnnouncementListEmptyText(key));
    column->addStretch(1);
    return holder;
}

} // namespace

AnnouncementDetailPage::AnnouncementDetailPage(QString announcementId, std::optional<CompanyAnnouncement> announcement,
                                               QWidget *parent)
    : QWidget(parent)
    , announcementId_(std::move(announcementId))
    , given_(std::move(announcement))
    , body_(new SettingsSingleColumnPageBody)
{
    setObjectName(QStringLiteral("announcementDetailPage"));
    auto *header = new AppNestedPageHeader(QString(), std::nullopt, {}, true, [this] { AppNavigator::popRouteOf(this); });
    VyrelThemeScope::translateLabel(header->titleLabel(), QStringLiteral("announcement_detail_title"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body_, header));

    // The stream callbacks hold a guarded pointer instead of this, because a callback that runs
    // after the page is deleted must find null and return.
    const QPointer<AnnouncementDetailPage> self(this);
    subscription_ = AnnouncementService::instance().streamAnnouncement(
        announcementId_,
        [self](const std::optional<CompanyAnnouncement> &announcement) {
            if (!self)
                return;
            // An empty value is stored as well. shownAnnouncement then falls back to given_, so a
            // page opened with an announcement keeps showing it, while one opened with an id alone
            // shows the not-found message.
            self->live_ = announcement;
            self->rebuild();
        },
        // After an error the page falls back on what it was given.
        [self](std::exception_ptr) {
            if (!self)
                return;
            self->live_.reset();
            self->rebuild();
        });
    // A change of user can alter access, the delivery details and whether a receipt is due, so the
    // content is built again. With this as the context object, Qt drops the connection when the
    // page is destroyed.
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this, [this] { rebuild(); });
    VyrelThemeScope::followTheme(this, [this] { rebuild(); });
    VyrelThemeScope::followLanguage(this, [this] { rebuild(); });
    DetachedTask::start(loadUserNames());
    rebuild();
}

AnnouncementDetailPage::~AnnouncementDetailPage()
{
    subscription_.cancel();
}

QCoro::Task<void> AnnouncementDetailPage::open(QWidget *context, QString announcementId,
                                               std::optional<CompanyAnnouncement> announcement)
{
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    // The factory owns copies of the id and the announcement, so building the page does not depend
    // on the caller's arguments.
    QFuture<QVariant> closed = navigator->push(new AppPageRoute([id = std::move(announcementId), announcement] {
        return new AnnouncementDetailPage(id, announcement);
    }));
    co_await closed;
}

std::optional<CompanyAnnouncement> AnnouncementDetailPage::shownAnnouncement() const
{
    // The streamed version wins as soon as there is one. Both may be empty, and callers must
    // handle that.
    return live_ ? live_ : given_;
}

// Runs beside the page as a coroutine. The wait is tied to the page through whileAlive, as the
// code after it touches members.
QCoro::Task<void> AnnouncementDetailPage::loadUserNames()
{
    // A failed read leaves the map empty; ids stand in for the names.
    const Caught<QList<auth::AppUser>> users =
        co_await whileAlive(this, caught(AppRepositoryRegistry::userRepository().getUsers()));
    if (!users.value)
        co_return;
    QMap<QString, QString> names;
    // A blank name is replaced by the email: a name of two spaces shows the address, while " Ann "
    // is kept as it stands, since trimming is used for the test alone.
    for (const auth::AppUser &user : *users.value)
        names.insert(user.id(), user.name().trimmed().isEmpty() ? user.email() : user.name());
    // The map is stored first so that later rebuilds pass it on. Statistics already on screen are
    // then updated in place, which spares a full rebuild.
    namesById_ = names;
    if (auto *stats = findChild<AnnouncementDetailAdminStats *>())
        stats->setNamesById(names);
}

void AnnouncementDetailPage::rebuild()
{
    // The checks run in a fixed order: first whether there is an announcement, then whether this
    // user may see it. Each failure puts up its message and returns, so neither case reaches the
    // receipt or the detail.
    const std::optional<CompanyAnnouncement> announcement = shownAnnouncement();
    const std::optional<auth::AppUser> &user = auth::AuthController::instance().currentUser();
    if (!announcement) {
        body_->setContent(centredMessage(QStringLiteral("announcement_not_found")));
        return;
    }
    if (!AnnouncementPolicy::canViewAnnouncementForUser(announcement->resolvedRecipientUids(), user)) {
        body_->setContent(centredMessage(QStringLiteral("announcement_access_denied")));
        return;
    }
    // Must stay below the access check, or a user who is shown the refusal could still leave a
    // receipt.
    maybeMarkRead(*announcement);
    // The list of recipients without a device stays as the user left it.
    const auto *previous = body_->content() ? body_->content()->findChild<AnnouncementDetailAdminStats *>() : nullptr;
    const bool expanded = previous && previous->isExpanded();
    QWidget *content = buildDetail(*announcement, seesDelivery(user));
    // New statistics are toggled just when the old ones were open. This relies on them starting
    // collapsed, since a toggle would otherwise close them. A user who can't see delivery has
    // none, and findChild returns null.
    if (auto *stats = content->findChild<AnnouncementDetailAdminStats *>(); stats && expanded)
        stats->toggleExpanded();
    body_->setContent(content);
}

// Being allowed to view is not enough for a receipt: the user's id must be among the resolved
// recipients. While that isn't so the flag stays false, and a later rebuild tries again, for
// example once the recipient list has arrived with the live document.
void AnnouncementDetailPage::maybeMarkRead(const CompanyAnnouncement &announcement)
{
    if (markedRead_)
        return;
    const std::optional<auth::AppUser> &user = auth::AuthController::instance().currentUser();
    if (!user || !announcement.resolvedRecipientUids().contains(user->id()))
        return;
    // Set before the write starts, not when it ends. A rebuild during the write would otherwise
    // start a second one.
    markedRead_ = true;
    // A failed receipt is not reported: the announcement stays unread and the next visit writes
    // it again.
    DetachedTask::start([](QString id, QString uid) -> QCoro::Task<void> {
        // The ids are parameters of the lambda and not captures. Parameters are moved into the
        // coroutine's frame, while captures would live in the temporary lambda, which is gone once
        // this statement ends.
        co_await caught(AnnouncementReadService::instance().markRead(std::move(id), std::move(uid)));
    }(announcement.id(), user->id()));
}

QWidget *AnnouncementDetailPage::buildDetail(const CompanyAnnouncement &announcement, bool canSeeDelivery)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("announcementDetailContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(16);

    auto *card = new QWidget;
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(8);
    auto *title = new QLabel(announcement.title());
    title->setObjectName(QStringLiteral("announcementDetailTitle"));
    // The title is text typed by a sender, so characters such as "<" are shown literally.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(theme.typography.large().withWeight(600).font());
    VyrelThemeScope::colorLabel(title, &VyrelColorScheme::foreground);
    cardColumn->addWidget(title);
    auto *body = new QLabel;
    body->setObjectName(QStringLiteral("announcementDetailBody"));
    body->setTextFormat(Qt::RichText);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Rich text is needed for the line height, so the body is escaped first and line breaks are
    // turned into tags second: "a<b", newline, "c" becomes "a&lt;b<br>c". In the opposite order
    // the <br> tags would be escaped and appear as text.
    body->setText(QStringLiteral("<div style=\"line-height:145%\">%1</div>")
                      .arg(announcement.body().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    // Assistive tools get the body as written, without the div, the tags and the escapes.
    body->setAccessibleName(announcement.body());
    VyrelThemeScope::colorLabel(body, &VyrelColorScheme::foreground);
    cardColumn->addWidget(body);
    cardColumn->addWidget(secondaryLine(announcement.sentByDisplayName(), QStringLiteral("announcementDetailSender")));
    const QString date = AnnouncementDisplayFormatter::sentOrCreatedDateText(announcement.sentAt(), announcement.createdAt());
    // An empty date text adds no row, which avoids a blank line and its spacing in the card.
    if (!date.isEmpty())
        cardColumn->addWidget(secondaryLine(date, QStringLiteral("announcementDetailDate")));
    if (canSeeDelivery) {
        auto *status = new AnnouncementDetailMetaRow(
            LabelTranslation::translate(QStringLiteral("announcement_detail_status")),
            LabelTranslation::translate(AnnouncementDisplayFormatter::statusLabelKey(announcement.status())));
        status->setObjectName(QStringLiteral("announcementDetailStatus"));
        cardColumn->addWidget(status);
    }
    column->addWidget(new AnnouncementSectionCard(QStringLiteral("announcement_detail_title"), card));
    // The names may not have loaded yet, in which case the map is empty here and loadUserNames
    // fills this widget later.
    if (canSeeDelivery)
        column->addWidget(new AnnouncementDetailAdminStats(announcement, namesById_));
    column->addStretch(1);
    return content;
}

} // namespace features::announcements
