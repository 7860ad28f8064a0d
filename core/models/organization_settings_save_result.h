#pragma once

#include <QString>

namespace core {

// What became of saving the organisation settings. The local cache is always written first (a
// failure there is an exception); this says whether the tenant's shared document got the change
// too, so that a pricing screen never tells the user "saved" while the other devices of the
// firm still see the old prices.
class OrganizationSettingsSaveResult {
public:
    enum class Remote {
        Saved,      // the document holds the new values
        NotShared,  // nothing to share: the local-only mode, or no tenant is signed in
        Failed,     // the document could not be written; the values live on this device only
    };

    static OrganizationSettingsSaveResult saved() { return OrganizationSettingsSaveResult(Remote::Saved); }
    static OrganizationSettingsSaveResult notShared() { return OrganizationSettingsSaveResult(Remote::NotShared); }
    // `code` is the back end's failure code ("unavailable", "permission-denied", ...).
    static OrganizationSettingsSaveResult failure(QString code, QString message);

    Remote remote() const { return remote_; }
    bool failed() const { return remote_ == Remote::Failed; }
    const QString &errorCode() const { return errorCode_; }
    const QString &errorMessage() const { return errorMessage_; }

private:
    explicit OrganizationSettingsSaveResult(Remote remote)
        : remote_(remote)
    {
    }

    Remote remote_;
    QString errorCode_;
    QString errorMessage_;
};

} // namespace core
