#include "features/auth/utils/login_version_label_helper.h"
#include "features/features_namespace.h"

namespace features::auth {

QString LoginVersionLabelHelper::format(const QString &version)
{
    // Only the first character counts: "0.12.1" is a beta, "10.0" is not.
    if (version.startsWith(QLatin1Char('0')))
        return version + QStringLiteral(" BETA");
    return version;
}

} // namespace features::auth
