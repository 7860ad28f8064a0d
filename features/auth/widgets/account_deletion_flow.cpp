/*
 * Leads the user through deleting an account in two sheets: first the consequences, then the
 * password. The eligibility picks the wording of the first sheet, and the attempt is passed on to
 * the second. Declining either sheet, or losing the screen meanwhile, ends the flow with nullopt.
 */
#include "features/auth/widgets/account_deletion_flow.h"
#include "features/features_namespace.h"

#include "common/widgets/sheets/app_action_confirm_sheet.h"
#include "core/localization/label_translation.h"
#include "features/auth/widgets/account_deletion_confirm_dialog_body.h"

#include <QCoroFuture>
#include <QPointer>
#include <QWidget>

namespace features::auth {

namespace {
constexpr char32_t kDeleteGlyph = 0xE872;
} // namespace

// The title stays a key, while the message is already translated because a number may have to be
// put into it.
AccountDeletionImpact accountDeletionImpactOf(const AccountDeletionEligibility &eligibility)
{
    if (eligibility.scope == AccountDeletionScope::personal) {
        return {QStringLiteral("account_deletion_personal_impact_title"),
                LabelTranslation::translate(QStringLiteral("account_deletion_personal_impact_body"))};
    }
    const QString title = QStringLiteral("account_deletion_tenant_impact_title");
    // Zero or a negative count means nobody else is affected; with 3 other users, "{userCount}"
    // below becomes "3".
    if (eligibility.otherTenantUserCount <= 0)
        return {title, LabelTranslation::translate(QStringLiteral("account_deletion_tenant_impact_sole"))};
    return {title, LabelTranslation::translate(QStringLiteral("account_deletion_tenant_impact_with_users"))
                       .replace(QStringLiteral("{userCount}"), QString::number(eligibility.otherTenantUserCount))};
}

QFuture<bool> showAccountDeletionImpactSheet(QWidget *context, const AccountDeletionEligibility &eligibility)
{
    const AccountDeletionImpact impact = accountDeletionImpactOf(eligibility);
    return showAppActionConfirmSheet(context, AppIconData::duziva(kDeleteGlyph), QStringLiteral("account_deletion_continue_action"),
                                     impact.titleKey, QString(), impact.message);
}

QCoro::Task<std::optional<QString>> showAccountDeletionFlow(QWidget *context, AccountDeletionEligibility eligibility,
                                                            AccountDeletionAttempt attempt)
{
    // The screen may be destroyed while a sheet is open, so it is checked after each wait.
    const QPointer<QWidget> screen(context);
    QFuture<bool> impact = showAccountDeletionImpactSheet(context, eligibility);
    const bool goOn = co_await impact;
    if (!screen || !goOn)
        co_return std::nullopt;
    QFuture<std::optional<QString>> confirm = showAccountDeletionConfirmSheet(context, std::move(attempt));
    const std::optional<QString> password = co_await confirm;
    // A vanished screen gives nullopt even if a password was entered, so nullopt does not prove
    // that the attempt never ran.
    if (!screen)
        co_return std::nullopt;
    co_return password;
}

} // namespace features::auth
