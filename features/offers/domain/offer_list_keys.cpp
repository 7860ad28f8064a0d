#include "features/offers/domain/offer_list_keys.h"
#include "features/features_namespace.h"

#include "core/utils/text_parsing_helpers.h"
#include "features/offers/domain/offer_date_text.h"
#include "features/offers/domain/offer_search_filter.h"
#include "features/offers/domain/offer_search_normalize.h"
#include "features/offers/domain/offer_sort.h"

namespace features::offers {

namespace {

const QString kKeyOfferNumber = QStringLiteral("offerNumber");
const QString kKeyDate = QStringLiteral("date");
const QString kKeyIsRevision = QStringLiteral("isRevision");
const QString kKeyCreatedByUserId = QStringLiteral("createdByUserId");

// A signed number as sixteen hexadecimal digits whose text order is the numbers' order, appended.
// Written by hand: the key is made on every comparison of a sort.
void appendOfferKeyHex(QString &key, qint64 value)
{
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    quint64 shifted = quint64(value) ^ (quint64(1) << 63);
    char16_t digits[16];
    for (int i = 15; i >= 0; --i) {
        digits[i] = kDigits[shifted & 0xF];
        shifted >>= 4;
    }
    key.append(QStringView(digits, 16));
}

QString offerKeyText(const cloud::MapValue &fields, const QString &key)
{
    const auto it = fields.find(key);
    return it != fields.end() && it->second.isString() ? it->second.toString() : QString();
}

// The offer's date as the offer reader takes it: a timestamp, or a text read as ISO 8601.
std::optional<qint64> offerKeyDateMillis(const cloud::MapValue &fields)
{
    const auto it = fields.find(kKeyDate);
    if (it == fields.end())
        return std::nullopt;
    if (it->second.isTimestamp())
        return it->second.toTimestamp().microsecondsSinceEpoch() / 1000;
    if (!it->second.isString())
        return std::nullopt;
    const std::optional<QDateTime> at = OfferDateText::tryParse(it->second.toString());
    if (!at || !at->isValid())
        return std::nullopt;
    return at->toMSecsSinceEpoch();
}

} // namespace

std::optional<cloud::Value> OfferListKeys::listOrder(const cloud::MapValue &fields)
{
    const auto revision = fields.find(kKeyIsRevision);
    if (revision != fields.end() && revision->second.isBoolean() && revision->second.toBool())
        return std::nullopt;
    // An offer without a date does not read as an offer: the list never shows it.
    const std::optional<qint64> date = offerKeyDateMillis(fields);
    if (!date)
        return std::nullopt;
    const std::optional<qint64> number = parseOfferNumberMillis(offerKeyText(fields, kKeyOfferNumber));
    QString key;
    key.reserve(33);
    if (number) {
        key.append(u'1');
        appendOfferKeyHex(key, *number);
    } else {
        key.append(u'0');
    }
    appendOfferKeyHex(key, *date);
    return cloud::Value(key);
}

std::optional<cloud::Value> OfferListKeys::searchTexts(const cloud::MapValue &fields)
{
    cloud::ArrayValue texts;
    for (const char *key : {"customerTitle", "city", "contactName", "contactPhone", "offerNumber", "material"}) {
        const QString folded = OfferSearchNormalize::normalize(offerKeyText(fields, QString::fromLatin1(key)));
        if (folded.isEmpty())
            continue;
        const QString digits = TextParsingHelpers::digitsOnly(folded);
        texts.emplace_back(folded);
        if (!digits.isEmpty() && digits != folded)
            texts.emplace_back(digits);
    }
    texts.emplace_back(creatorToken(offerKeyText(fields, kKeyCreatedByUserId)));
    return cloud::Value(std::move(texts));
}

QString OfferListKeys::creatorToken(const QString &userId)
{
    // Record separators: nothing typed into the search field holds them, so only a creator's
    // needle finds a creator.
    return QChar(0x1E) + userId.trimmed() + QChar(0x1E);
}

std::optional<cloud::Value> OfferListKeys::searchNeedles(const QString &query, const QList<auth::AppUser> &users, bool includePreparedBy)
{
    const QString folded = OfferSearchNormalize::normalize(query);
    if (folded.isEmpty())
        return std::nullopt;
    const QString digits = TextParsingHelpers::digitsOnly(folded);
    cloud::ArrayValue needles{cloud::Value(digits.isEmpty() ? folded : digits)};
    if (includePreparedBy) {
        for (const auto &user : users) {
            const QString name = user.name().trimmed();
            if (OfferSearchFilter::matchesText(name.isEmpty() ? QStringLiteral("-") : name, query))
                needles.emplace_back(creatorToken(user.id()));
        }
        // Offers naming no creator are prepared by "-" as well.
        if (OfferSearchFilter::matchesText(QStringLiteral("-"), query))
            needles.emplace_back(creatorToken(QString()));
    }
    return cloud::Value(std::move(needles));
}

} // namespace features::offers
