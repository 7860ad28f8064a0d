/*
 * Shows a user's active session as rows of label and value, kept current by a live watch.
 * startWatching() checks the actor and registers with the session repository; each result or error
 * goes through applySession(), which stores the state, rewrites the rows with relabel() and emits
 * sessionChanged(). A language change calls relabel() directly, which works from the stored state
 * alone. The watch is held in Parts and is stopped before another starts and when the card is
 * destroyed.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/user_form_session_card.h"

#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "features/auth/repositories/session_repository.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/settings/utils/user_session_display.h"
#include "features/settings/widgets/settings_grouped_section_card.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <array>

namespace features::settings {

namespace {

// A key's index is also its grid row, its place in Parts::values and its place in the texts of
// relabel(), so a new order must be carried through all of them. Index 4 is the address row that
// relabel() treats separately.
constexpr std::array<const char *, 6> kRowKeys = {"user_session_status", "user_session_last_seen", "user_session_device",
                                                  "user_session_os",     "user_session_ip",        "user_session_app_version"};

QLabel *rowLabel(bool value)
{
    auto *label = new QLabel;
    label->setWordWrap(true);
    if (value)
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    VyrelThemeScope::followTheme(label, [label, value] {
        label->setFont(VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(value ? 600 : 400).font());
    });
    VyrelThemeScope::colorLabel(label, value ? &VyrelColorScheme::foreground : &VyrelColorScheme::mutedForeground);
    return label;
}

} // namespace

struct UserFormSessionCard::Parts {
    std::array<QLabel *, kRowKeys.size()> values{};
    cloud::ListenerRegistration watch;
    bool watching = false;

    // The flag limits remove() to a registration that was really made, and makes a second stop()
    // harmless.
    void stop()
    {
        if (watching)
            watch.remove();
        watching = false;
    }
};

UserFormSessionCard::UserFormSessionCard(QWidget *parent)
    : QWidget(parent)
    , parts_(std::make_unique<Parts>())
{
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    for (int i = 0; i < int(kRowKeys.size()); ++i) {
        QLabel *label = rowLabel(false);
        VyrelThemeScope::translateLabel(label, QString::fromLatin1(kRowKeys[i]));
        parts_->values[i] = rowLabel(true);
        grid->addWidget(label, i, 0);
        grid->addWidget(parts_->values[i], i, 1);
    }
    grid->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsGroupedSectionCard(QStringLiteral("user_session_title"), body));
    // The status is a translation and the time follows the language's format.
    VyrelThemeScope::followLanguage(this, [this] { relabel(); });
}

// Defined here, where Parts is complete, because unique_ptr needs the full type to delete it.
UserFormSessionCard::~UserFormSessionCard()
{
    parts_->stop();
}

void UserFormSessionCard::startWatching(const std::optional<auth::AppUser> &actor, const auth::AppUser &target)
{
    // Stopping comes before the check of the actor, so a refused call still ends the earlier
    // watch.
    parts_->stop();
    if (!auth::UserEditPolicy::canShareConfiguratorPrice(actor))
        return;
    auth::SessionRepository *sessions = AppRepositoryRegistry::sessionRepository();
    if (!sessions) {
        applySession(false, std::nullopt);
        return;
    }
    // Loading is set before the watch is registered. Were the first result delivered during
    // registration, setting it afterwards would cover that result.
    applySession(true, std::nullopt);
    // The pointer becomes null when the card is destroyed, so a callback that arrives late does
    // nothing.
    const QPointer<UserFormSessionCard> self(this);
    parts_->watching = true;
    parts_->watch = sessions->watchActiveSession(
        target.id(),
        [self](const std::optional<auth::ActiveSession> &session) {
            if (self)
                self->applySession(false, session);
        },
        [self](const cloud::BackEndException &) {
            // An error ends the loading state and drops the session shown before, so the rows read
            // as they do without a session.
            if (self)
                self->applySession(false, std::nullopt);
        });
}

QString UserFormSessionCard::valueText(const QString &labelKey) const
{
    // The key is matched against kRowKeys, so "user_session_device" reads the value at index 2; an
    // unknown key gives an empty string.
    for (int i = 0; i < int(kRowKeys.size()); ++i) {
        if (labelKey == QLatin1String(kRowKeys[i]))
            return parts_->values[i]->text();
    }
    return QString();
}

void UserFormSessionCard::applySession(bool loading, std::optional<auth::ActiveSession> session)
{
    // Both fields are stored before the signal, so a listener that calls isLoading() or session()
    // sees the new state.
    loading_ = loading;
    session_ = std::move(session);
    relabel();
    Q_EMIT sessionChanged();
}

void UserFormSessionCard::relabel()
{
    const QString empty = QString::fromLatin1(UserSessionDisplay::kEmpty);
    // While loading, every row shows the placeholder. Otherwise the display helpers get the
    // optional as it is, empty or not, and only the status still has to be translated here.
    const std::array<QString, kRowKeys.size()> texts =
        loading_ ? std::array<QString, kRowKeys.size()>{empty, empty, empty, empty, empty, empty}
                 : std::array<QString, kRowKeys.size()>{LabelTranslation::translate(UserSessionDisplay::statusLabel(session_)),
                                                        UserSessionDisplay::lastSeenLabel(session_),
                                                        UserSessionDisplay::deviceLabel(session_),
                                                        UserSessionDisplay::osLabel(session_),
                                                        UserSessionDisplay::ipLabel(session_),
                                                        UserSessionDisplay::appVersionLabel(session_)};
    for (int i = 0; i < int(kRowKeys.size()); ++i)
        parts_->values[i]->setText(texts[i]);
    // Only a real address can be selected and copied.
    QLabel *ip = parts_->values[4];
    // This is decided again at each relabel, so selection is turned off once an address gives way
    // to the placeholder.
    ip->setTextInteractionFlags(ip->text() == empty ? Qt::NoTextInteraction : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

} // namespace features::settings
