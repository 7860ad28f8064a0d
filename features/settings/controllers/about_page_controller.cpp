/*
 * Loads the facts for an about page and formats them as text. load() waits for the version, then
 * stores it with the build number and the current year; the two static formatters work on whatever
 * metadata they are given.
 */
#include "features/features_namespace.h"
#include "features/settings/controllers/about_page_controller.h"

#include "core/localization/label_translation.h"
#include "core/services/app_version_service.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_version.h"
#include "core/utils/caught.h"
#include "features/auth/utils/login_version_label_helper.h"

#include <QDateTime>

namespace features::settings {

QCoro::Task<void> AboutPageController::load()
{
    loading_ = true;
    // The error is held rather than thrown at once, so the loading flag is cleared on both paths.
    // On failure metadata_ is left as it was.
    Caught<QString> version = co_await caught(AppVersionService::getVersion());
    loading_ = false;
    if (version.error)
        std::rethrow_exception(version.error);
    // The clock counts microseconds and Qt expects milliseconds, hence the division. The year is
    // that of the local time zone.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(AppClock::instance().nowMicroseconds() / 1000);
    metadata_ = AboutPageMetadata{*version.value, AppVersion::currentBuildNumber(), now.date().year()};
}

QString AboutPageController::versionLine(const AboutPageMetadata &metadata)
{
    return LabelTranslation::translate(QStringLiteral("about_version_label")) + QLatin1Char(' ')
           + auth::LoginVersionLabelHelper::format(metadata.version) + QStringLiteral(" · ")
           + LabelTranslation::translate(QStringLiteral("about_build_label")) + QLatin1Char(' ') + metadata.buildNumber;
}

QString AboutPageController::copyrightLine(const AboutPageMetadata &metadata)
{
    return LabelTranslation::translate(QStringLiteral("about_copyright"))
        .replace(QStringLiteral("{year}"), QString::number(metadata.year));
}

} // namespace features::settings
