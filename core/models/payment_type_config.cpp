#include "core/models/payment_type_config.h"

#include "core/models/json_text_form.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// A label stored as a number names the type by that number: a whole one by its integer text
// ("7", also when it was stored as 7.0), others in their usual text form.
QString labelTextOf(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double real = value.toDouble();
        if (std::isfinite(real) && std::trunc(real) == real)
            return real == 0 ? QStringLiteral("0") : QString::number(real, 'f', 0);
    }
    return JsonTextForm::of(value);
}

} // namespace

PaymentTypeConfig::PaymentTypeConfig(QString label, double adjustmentPercent)
    : label_(std::move(label))
    , adjustmentPercent_(adjustmentPercent)
{
}

QList<PaymentTypeConfig> PaymentTypeConfig::defaults()
{
    return {
        PaymentTypeConfig(QStringLiteral("SİPARİŞTE PEŞİN OLARAK"), 0),
        PaymentTypeConfig(QStringLiteral("30 GÜN VADELİ ÇEK"), 0),
        PaymentTypeConfig(QStringLiteral("KREDİ KARTI TEK ÇEKİM"), 0),
    };
}

PaymentTypeConfig PaymentTypeConfig::fromLegacyLabel(const QString &label)
{
    return PaymentTypeConfig(label, 0);
}

QJsonObject PaymentTypeConfig::toJson() const
{
    return QJsonObject{{QStringLiteral("label"), label_}, {QStringLiteral("adjustmentPercent"), adjustmentPercent_}};
}

PaymentTypeConfig PaymentTypeConfig::fromJson(const QJsonObject &json)
{
    const QJsonValue label = json.value(QStringLiteral("label"));
    const QString text = label.isString() ? label.toString()
        : (label.isNull() || label.isUndefined()) ? QString()
                                                  : labelTextOf(label);

    const QJsonValue percent = json.value(QStringLiteral("adjustmentPercent"));
    double adjustment = 0;
    if (percent.isDouble()) {
        adjustment = percent.toDouble();
    } else if (!percent.isUndefined()) {
        bool ok = false;
        const double parsed = JsonTextForm::of(percent).trimmed().toDouble(&ok);
        adjustment = ok ? parsed : 0;
    }
    // NaN would poison every price it touches, and an infinite or overflowing value ("inf",
    // "1e999") is no percentage at all; either counts as no adjustment, never as the limit.
    if (!std::isfinite(adjustment))
        adjustment = 0;
    return PaymentTypeConfig(text, std::clamp(adjustment, kMinAdjustmentPercent, kMaxAdjustmentPercent));
}

QList<PaymentTypeConfig> PaymentTypeConfig::parseList(const QJsonValue &value)
{
    if (!value.isArray())
        return defaults();
    QList<PaymentTypeConfig> types;
    const QJsonArray items = value.toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        if (item.isString())
            types.append(fromLegacyLabel(item.toString()));
        else if (item.isObject())
            types.append(fromJson(item.toObject()));
        else
            types.append(fromLegacyLabel(labelTextOf(item)));
    }
    return types;
}

double PaymentTypeConfig::adjustmentForLabel(const QList<PaymentTypeConfig> &types, const QString &label)
{
    const auto it = std::find_if(types.begin(), types.end(), [&](const PaymentTypeConfig &type) {
        return type.label() == label;
    });
    return it == types.end() ? 0 : it->adjustmentPercent();
}

} // namespace core
