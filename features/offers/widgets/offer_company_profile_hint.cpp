/*
 * A rounded warning panel that starts hidden and is shown after refresh() finds that a signed-in
 * root user's company profile lacks the seller name or the city. A refresh runs when the current
 * user changes, after the profile page closes and when a caller asks for one. Its outcome sets the
 * visibility and goes out through shownChanged. The button runs the opener that setOpener() stored
 * for all instances; without one it does nothing.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/offer_company_profile_hint.h"

#include "common/widgets/app_secondary_button.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/offers/services/firestore_offer_company_profile_service.h"
#include "ui/theme/app_warning_panel_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include "core/startup/hook_audit.h"

namespace features::offers {

namespace {

// Function-local, so the value is built on the first call, whatever order other static objects are
// initialised in. setOpener(), openProfile() and the hook audit share it.
OfferCompanyProfileHint::Opener &opener()
{
    static OfferCompanyProfileHint::Opener value;
    return value;
}

const core::HookAudit::Registration offerCompanyProfileHintAudit("OfferCompanyProfileHint", [](core::HookAudit::Sheet &sheet) {
    sheet.hook("opener", opener());
});

} // namespace

void OfferCompanyProfileHint::setOpener(Opener value)
{
    opener() = std::move(value);
}

bool OfferCompanyProfileHint::profileIsIncomplete(const QString &companyName, const QString &jurisdictionCity)
{
    // Blank counts as missing: a name of two spaces trims to empty, so the profile is incomplete
    // even with a city filled in.
    return companyName.trimmed().isEmpty() || jurisdictionCity.trimmed().isEmpty();
}

OfferCompanyProfileHint::OfferCompanyProfileHint(QWidget *parent)
    : QWidget(parent)
    , text_(new QLabel)
{
    setObjectName(QStringLiteral("offerCompanyProfileHint"));
    text_->setObjectName(QStringLiteral("offerCompanyProfileHintText"));
    text_->setWordWrap(true);
    VyrelThemeScope::colorLabel(text_, &VyrelColorScheme::foreground);
    auto *open = new AppSecondaryButton(
        [this] { DetachedTask::start(openProfile()); },
        QString(), std::nullopt, false, false, 36);
    open->setObjectName(QStringLiteral("offerCompanyProfileHintOpen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    column->addWidget(text_);
    column->addWidget(open, 0, Qt::AlignLeft);
    VyrelThemeScope::followTheme(this, [this] {
        text_->setFont(VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(500).font());
        update();
    });
    VyrelThemeScope::followLanguage(this, [this, open] {
        text_->setText(LabelTranslation::translate(QStringLiteral("offer_company_profile_missing_hint")));
        open->setText(LabelTranslation::translate(QStringLiteral("offer_company_profile_open_action")));
    });
    setVisible(false);
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this,
            [this] { DetachedTask::start(refresh()); });
}

QCoro::Task<void> OfferCompanyProfileHint::openProfile()
{
    if (!opener())
        co_return;
    co_await whileAlive(this, opener()(this));
    // Back from the page: the profile may be complete now.
    co_await refresh();
}

QCoro::Task<void> OfferCompanyProfileHint::refresh()
{
    if (checking_)
        co_return;
    const std::optional<auth::AppUser> user = auth::AuthController::instance().currentUser();
    if (!user || !auth::UserEditPolicy::isRootUser(*user)) {
        setVisible(false);
        Q_EMIT shownChanged(false);
        co_return;
    }
    // Stays set across the await below, so a second call made meanwhile returns at once, without a
    // second read or a signal.
    checking_ = true;
    QCoro::Task<Caught<std::optional<OfferCompanyProfile>>> reading =
        caught(FirestoreOfferCompanyProfileService().fetch());
    const Caught<std::optional<OfferCompanyProfile>> read = co_await whileAlive(this, std::move(reading));
    checking_ = false;
    // A profile that cannot be read says nothing about being empty: no hint then.
    bool incomplete = false;
    if (!read.error) {
        const std::optional<OfferCompanyProfile> &profile = *read.value;
        // The value is dereferenced only once an error is ruled out. A read that succeeds but
        // finds no profile counts as incomplete.
        incomplete = !profile || profileIsIncomplete(profile->companyName, profile->jurisdictionCity);
    }
    setVisible(incomplete);
    // Sent after each finished read, even if the visibility stayed the same, so receivers should
    // take it as the current state.
    Q_EMIT shownChanged(incomplete);
}

void OfferCompanyProfileHint::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppWarningPanelColors::border(VyrelThemeScope::isDark()), 1));
    p.setBrush(AppWarningPanelColors::background(VyrelThemeScope::isDark()));
    // The 1 px pen is centred on the outline; the half-pixel inset keeps the whole stroke inside.
    // A 200 px wide panel gets its outline from 0.5 to 199.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace features::offers
