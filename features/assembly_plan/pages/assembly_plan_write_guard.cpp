/*
 * Reports a failed write twice: as a log line with the exception's text, and as a snack bar whose
 * wording and severity depend on the exception's type.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/pages/assembly_plan_write_guard.h"

#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/utils/shown_copy_update.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"

#include <QDebug>

namespace features::assembly_plan {

namespace {

// An exception pointer gives up its content only by being thrown again. A null pointer, or
// something thrown that is not a std::exception, ends as "unknown error".
QString describe(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace

void AssemblyPlanWriteGuard::reportNothingSaved(QWidget *context, std::exception_ptr failure)
{
    // Logged before a host is looked for, so the failure leaves a trace even when there is nothing
    // to show the message over.
    qDebug().noquote() << QStringLiteral("Assembly plan write failed: ") + describe(failure);
    QWidget *host = context ? context : static_cast<QWidget *>(NavigationService::navigator());
    if (!host)
        return;
    // An edit of a copy another computer changed meanwhile: the plan shows the stored one.
    bool stale = false;
    try {
        std::rethrow_exception(failure);
    } catch (const core::StaleCopyError &) {
        stale = true;
    } catch (...) {
    }
    // A stale copy is a warning that the plan changed elsewhere; every other failure is an alert
    // that nothing was saved.
    AppSnackBar::show(host,
                      LabelTranslation::translate(stale ? QStringLiteral("assembly_plan_changed_elsewhere")
                                                        : QStringLiteral("assembly_plan_nothing_saved")),
                      stale ? AppSnackBarType::warning : AppSnackBarType::alert);
}

} // namespace features::assembly_plan
