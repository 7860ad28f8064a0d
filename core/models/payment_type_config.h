#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace core {

// One way a customer may pay, with the percentage by which it raises (positive) or lowers
// (negative) the price. The label is what offers store, so it also identifies the type.
class PaymentTypeConfig {
public:
    static constexpr double kMinAdjustmentPercent = -99;
    static constexpr double kMaxAdjustmentPercent = 99;

    PaymentTypeConfig() = default;
    PaymentTypeConfig(QString label, double adjustmentPercent);

    const QString &label() const { return label_; }
    double adjustmentPercent() const { return adjustmentPercent_; }

    // Cash on order, a cheque due in 30 days and a single card charge, each at 0 %.
    static QList<PaymentTypeConfig> defaults();
    // Older stores kept labels only.
    static PaymentTypeConfig fromLegacyLabel(const QString &label);

    // {"label", "adjustmentPercent"}
    QJsonObject toJson() const;
    // Never fails: a label of another type becomes its text form, a percent that is not a number
    // is parsed from its text (0 when that fails); the percent is clamped to -99..99.
    static PaymentTypeConfig fromJson(const QJsonObject &json);
    // A stored list: not a list gives the defaults, an empty list stays empty (the tenant removed
    // every type); texts are labels at 0 %, maps are read with fromJson, anything else is
    // labelled with its text form.
    static QList<PaymentTypeConfig> parseList(const QJsonValue &value);

    // The adjustment of the first type with exactly this label; 0 when none has it.
    static double adjustmentForLabel(const QList<PaymentTypeConfig> &types, const QString &label);

    friend bool operator==(const PaymentTypeConfig &, const PaymentTypeConfig &) = default;

private:
    QString label_;
    double adjustmentPercent_ = 0;
};

} // namespace core
