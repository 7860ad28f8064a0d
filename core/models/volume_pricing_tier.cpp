/*
 * Builds volume tiers, converts them to and from JSON and makes their ids. Reading is strict about
 * the three numbers but tolerant about the id, which is replaced through generateId when unusable.
 */
#include "core/models/volume_pricing_tier.h"

#include "core/models/pricing_rule_format_exception.h"

#include <atomic>
#include <chrono>

namespace core {

VolumePricingTier::VolumePricingTier(QString id, double minVolumeM3, double marginPercent, double maxDiscountPercent)
    : id_(std::move(id))
    , minVolumeM3_(minVolumeM3)
    , marginPercent_(marginPercent)
    , maxDiscountPercent_(maxDiscountPercent)
{
}

VolumePricingTier VolumePricingTier::withId(QString id) const
{
    VolumePricingTier copy = *this;
    copy.id_ = std::move(id);
    return copy;
}

QJsonObject VolumePricingTier::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id_},
        {QStringLiteral("minVolumeM3"), minVolumeM3_},
        {QStringLiteral("marginPercent"), marginPercent_},
        {QStringLiteral("maxDiscountPercent"), maxDiscountPercent_},
    };
}

VolumePricingTier VolumePricingTier::fromJson(const QJsonObject &json)
{
    // A missing key yields an undefined value and throws just like a number stored as text;
    // nothing is converted.
    const auto number = [&](const char *key) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (!value.isDouble())
            throw PricingRuleFormatException(QStringLiteral("Volume pricing tier: \"%1\" is not a number").arg(QLatin1String(key)));
        return value.toDouble();
    };
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QString text = id.isString() ? id.toString() : QString();
    // An unusable id is replaced anew on each read, so parsing the same JSON twice then gives
    // tiers that compare unequal.
    return VolumePricingTier(text.isEmpty() ? generateId() : text, number("minVolumeM3"), number("marginPercent"),
                             number("maxDiscountPercent"));
}

QString VolumePricingTier::generateId()
{
    static std::atomic<qint64> counter{0};
    // The atomic increment gives concurrent callers different numbers, so ids made in this process
    // stay distinct even if the system clock is set back.
    const qint64 n = ++counter;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return QStringLiteral("tier_%1_%2").arg(qint64(micros)).arg(n);
}

} // namespace core
