#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer_archive_email_config.h"
#include "features/offers/services/firestore_offer_archive_email_config_service.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::settings {

// The working copy behind the archive e-mail settings page: the texts and switches as typed, the
// record as last loaded or saved (the baseline) and whether a load has completed. The SMTP
// password is never read back: the page learns only whether the back end holds one, and a typed
// password is sent once with the next save and then forgotten here.
class OfferArchiveEmailController {
public:
    static constexpr int kMaxRecipients = 10;

    explicit OfferArchiveEmailController(
        offers::FirestoreOfferArchiveEmailConfigService service = offers::FirestoreOfferArchiveEmailConfigService());

    // The stored settings (the defaults when there are none) become the baseline and the inputs.
    // Failures propagate and leave the controller unloaded.
    QCoro::Task<void> load();
    // Writes the draft; on success it is the new baseline and the typed password is cleared (the
    // back end now holds it). Failures propagate and keep the baseline.
    QCoro::Task<void> save();


    bool isLoaded() const { return loaded_; }
    bool hasChanges() const;
    bool canSave() const { return loaded_ && hasChanges(); }
    // Whether the back end holds a password, as of the last load or save.
    bool isPasswordSet() const { return baseline_ && baseline_->smtpPasswordSet; }
    const std::optional<offers::OfferArchiveEmailConfig> &baseline() const { return baseline_; }

    offers::OfferArchiveEmailConfig buildDraftConfig() const;

    QString host;
    QString port = QString::number(offers::OfferArchiveEmailConfig::kDefaultPort);
    QString username;
    // What was typed since the last save; empty keeps the password the back end holds.
    QString password;
    QString fromEmail;
    bool enabled = false;
    bool ignoreBadCertificate = false;

    bool useSsl() const { return useSsl_; }
    // Turns SSL on or off and moves the port between the two usual ones (587 and 465); any
    // other port is left as typed.
    void updateUseSsl(bool value);

    const QStringList &recipients() const { return recipients_; }
    bool canAddRecipient() const { return recipients_.size() < kMaxRecipients; }
    // Each gives true when the list changed. Refused: a blank or invalid address, one already in
    // the list (letter case counts), an index outside the list, an eleventh address.
    bool addRecipient(const QString &address);
    bool updateRecipientAt(int index, const QString &address);
    void removeRecipientAt(int index);

private:
    void applyConfig(const offers::OfferArchiveEmailConfig &config);

    offers::FirestoreOfferArchiveEmailConfigService service_;
    bool useSsl_ = false;
    QStringList recipients_;
    std::optional<offers::OfferArchiveEmailConfig> baseline_;
    bool loaded_ = false;
};

// All nine settings equal, recipients in order, and the same "password is set" state.
bool offerArchiveEmailConfigEquals(const offers::OfferArchiveEmailConfig &a, const offers::OfferArchiveEmailConfig &b);

} // namespace features::settings
