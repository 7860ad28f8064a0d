/*
 * Backs an editable form for the archive mail settings. load() copies the stored configuration
 * into the fields and into baseline_; buildDraftConfig() does the reverse and normalises the
 * input, and hasChanges() compares that draft with the baseline. save() writes the draft and makes
 * it the new baseline. The recipient methods check an entry before changing the list and report a
 * refusal by returning false.
 */
#include "features/features_namespace.h"
#include "features/settings/controllers/offer_archive_email_controller.h"

#include "core/utils/text_parsing_helpers.h"

namespace features::settings {

namespace {
constexpr qint64 kSslPort = 465;
constexpr qint64 kStartTlsPort = offers::OfferArchiveEmailConfig::kDefaultPort;
} // namespace

OfferArchiveEmailController::OfferArchiveEmailController(offers::FirestoreOfferArchiveEmailConfigService service)
    : service_(std::move(service))
{
}

QCoro::Task<void> OfferArchiveEmailController::load()
{
    QCoro::Task<std::optional<offers::OfferArchiveEmailConfig>> fetch = service_.fetch();
    const std::optional<offers::OfferArchiveEmailConfig> stored = co_await std::move(fetch);
    // With nothing stored yet, the defaults serve as both form content and baseline.
    const offers::OfferArchiveEmailConfig config = stored.value_or(offers::OfferArchiveEmailConfig());
    baseline_ = config;
    applyConfig(config);
    // Set last, so a fetch that throws on the first load leaves hasChanges() false.
    loaded_ = true;
}

QCoro::Task<void> OfferArchiveEmailController::save()
{
    // The draft is taken once, before the wait, so the baseline later matches what was sent. If
    // the write throws, neither the baseline nor the typed password is touched.
    offers::OfferArchiveEmailConfig draft = buildDraftConfig();
    QCoro::Task<void> write = service_.save(draft);
    co_await std::move(write);
    // A password just sent now counts as held. Its text is then dropped from the draft, so the
    // baseline records that one exists without keeping it.
    if (!draft.smtpPassword.isEmpty())
        draft.smtpPasswordSet = true;
    draft.smtpPassword.clear();
    baseline_ = draft;
    // Without this, the typed password would still differ from the blank one in the baseline and
    // hasChanges() would stay true.
    password.clear();
}

bool OfferArchiveEmailController::hasChanges() const
{
    if (!loaded_ || !baseline_)
        return false;
    // The comparison is made on the normalised draft, so spaces added around the host or user name
    // do not count as a change.
    return !offerArchiveEmailConfigEquals(buildDraftConfig(), *baseline_);
}

offers::OfferArchiveEmailConfig OfferArchiveEmailController::buildDraftConfig() const
{
    offers::OfferArchiveEmailConfig draft;
    draft.enabled = enabled;
    draft.smtpHost = host.trimmed();
    bool ok = false;
    const qint64 parsed = port.trimmed().toLongLong(&ok);
    // Text that is not a whole number, including an empty field, falls back to the default port.
    draft.smtpPort = ok ? parsed : offers::OfferArchiveEmailConfig::kDefaultPort;
    draft.smtpUsername = username.trimmed();
    // Kept exactly as typed; a blank entry sends nothing and so keeps the held password.
    draft.smtpPassword = password.trimmed().isEmpty() ? QString() : password;
    draft.smtpPasswordSet = isPasswordSet();
    draft.fromEmail = fromEmail.trimmed();
    draft.useSsl = useSsl_;
    draft.ignoreBadCertificate = ignoreBadCertificate;
    draft.recipientEmails = recipients_;
    return draft;
}

// Moves the port along with the SSL switch only if it holds the usual port of the other mode or no
// number at all. Switching on turns the default port into 465 and switching off turns 465 back; a
// custom port such as 2525 is kept.
void OfferArchiveEmailController::updateUseSsl(bool value)
{
    useSsl_ = value;
    bool ok = false;
    const qint64 current = port.trimmed().toLongLong(&ok);
    if (!ok) {
        port = QString::number(value ? kSslPort : kStartTlsPort);
        return;
    }
    if (value && current == kStartTlsPort)
        port = QString::number(kSslPort);
    else if (!value && current == kSslPort)
        port = QString::number(kStartTlsPort);
}

bool OfferArchiveEmailController::addRecipient(const QString &address)
{
    const QString trimmed = address.trimmed();
    // Duplicates are compared after trimming, and the match is case-sensitive. canAddRecipient()
    // is asked here but not in updateRecipientAt(), since a replacement does not lengthen the
    // list.
    if (trimmed.isEmpty() || !TextParsingHelpers::isValidEmail(trimmed) || recipients_.contains(trimmed)
        || !canAddRecipient())
        return false;
    QStringList next = recipients_;
    next.append(trimmed);
    recipients_ = next;
    return true;
}

bool OfferArchiveEmailController::updateRecipientAt(int index, const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || !TextParsingHelpers::isValidEmail(trimmed) || index < 0 || index >= recipients_.size())
        return false;
    for (int i = 0; i < recipients_.size(); ++i) {
        // The entry's own position is skipped, so confirming an address unchanged succeeds, while
        // repeating another entry is refused.
        if (i != index && recipients_.at(i) == trimmed)
            return false;
    }
    QStringList next = recipients_;
    next[index] = trimmed;
    recipients_ = next;
    return true;
}

void OfferArchiveEmailController::removeRecipientAt(int index)
{
    if (index < 0 || index >= recipients_.size())
        return;
    QStringList next = recipients_;
    next.removeAt(index);
    recipients_ = next;
}

void OfferArchiveEmailController::applyConfig(const offers::OfferArchiveEmailConfig &config)
{
    enabled = config.enabled;
    host = config.smtpHost;
    port = QString::number(config.smtpPort);
    username = config.smtpUsername;
    // The password field starts blank after a load; whether one is held is tracked separately.
    password.clear();
    fromEmail = config.fromEmail;
    useSsl_ = config.useSsl;
    ignoreBadCertificate = config.ignoreBadCertificate;
    recipients_ = config.recipientEmails;
}

// Compares field by field, and the recipients in order, so reordering them counts as a change. A
// field added to the configuration must be added here too, or hasChanges() will not notice edits
// to it.
bool offerArchiveEmailConfigEquals(const offers::OfferArchiveEmailConfig &a, const offers::OfferArchiveEmailConfig &b)
{
    return a.enabled == b.enabled && a.smtpHost == b.smtpHost && a.smtpPort == b.smtpPort
        && a.smtpUsername == b.smtpUsername && a.smtpPassword == b.smtpPassword
        && a.smtpPasswordSet == b.smtpPasswordSet && a.fromEmail == b.fromEmail && a.useSsl == b.useSsl
        && a.ignoreBadCertificate == b.ignoreBadCertificate && a.recipientEmails == b.recipientEmails;
}

} // namespace features::settings
