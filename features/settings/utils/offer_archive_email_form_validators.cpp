/*
 * Checks form values one at a time and answers with the translation key of the message to show, or
 * nullopt when the value passes. A switched-off form passes everything; otherwise a blank value
 * counts as missing before its format is looked at. The checks share no state, so they can run in
 * whatever order the form likes.
 */
#include "features/features_namespace.h"
#include "features/settings/utils/offer_archive_email_form_validators.h"

#include "core/utils/text_parsing_helpers.h"

namespace features::settings {

namespace {
const QString kRequired = QStringLiteral("please_enter_value");
} // namespace

std::optional<QString> OfferArchiveEmailFormValidators::requiredWhenEnabled(bool enabled, const QString &value)
{
    if (!enabled)
        return std::nullopt;
    if (value.trimmed().isEmpty())
        return kRequired;
    return std::nullopt;
}

std::optional<QString> OfferArchiveEmailFormValidators::validatePort(bool enabled, const QString &value)
{
    if (!enabled)
        return std::nullopt;
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return kRequired;
    bool ok = false;
    const qint64 port = trimmed.toLongLong(&ok);
    // Text such as "587a" or "2.5" clears ok, while "70000" parses in 64 bits and then fails the
    // range, so both end in the same message.
    if (!ok || port < 1 || port > 65535)
        return QStringLiteral("offer_archive_email_invalid_port");
    return std::nullopt;
}

std::optional<QString> OfferArchiveEmailFormValidators::validateEmail(bool enabled, const QString &value)
{
    if (!enabled)
        return std::nullopt;
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return kRequired;
    if (!TextParsingHelpers::isValidEmail(trimmed))
        return QStringLiteral("invalid_email");
    return std::nullopt;
}

std::optional<QString> OfferArchiveEmailFormValidators::validatePassword(bool enabled, bool passwordSet,
                                                                         const QString &value)
{
    if (passwordSet)
        return std::nullopt;
    return requiredWhenEnabled(enabled, value);
}

} // namespace features::settings
