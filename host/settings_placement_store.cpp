/*
 * Keeps the window placement as one byte array in QSettings; on Windows the body is compiled out.
 * The store holds nothing between calls: read and write each open the settings anew, so both must
 * use the same scope, names and key.
 */
#include "host/window_placement.h"

#if !defined(Q_OS_WIN)

#include <QSettings>

#include "korvaline_version.h"

namespace host {

namespace {

// The per-user native settings of the platform, under the company's name and "Window".
class SettingsPlacementStore final : public PlacementStore {
public:
    std::optional<QByteArray> read() const override
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral(KORVALINE_COMPANY_NAME), QStringLiteral("Window"));
        const QVariant value = settings.value(QStringLiteral("Placement"));
        // A value of another type, such as plain text, counts as no saved placement.
        if (!value.isValid() || value.typeId() != QMetaType::QByteArray)
            return std::nullopt;
        return value.toByteArray();
    }

    bool write(const QByteArray &bytes) override
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral(KORVALINE_COMPANY_NAME), QStringLiteral("Window"));
        settings.setValue(QStringLiteral("Placement"), bytes);
        // setValue may only change the copy in memory, so a failed write shows in status only
        // after sync.
        settings.sync();
        return settings.status() == QSettings::NoError;
    }
};

} // namespace

std::unique_ptr<PlacementStore> PlacementStore::forCurrentUser()
{
    return std::make_unique<SettingsPlacementStore>();
}

} // namespace host

#endif
