/*
 * Checks a tank's size in modules against upper limits, minimums and footprint rules, and turns
 * each broken rule into a translated message. The rules are tested independently, so one tank can
 * collect several messages. validate and hasHeightAreaError share the two footprint predicates,
 * which keeps the messages and the flag in agreement.
 */
#include "features/calculator/domain/tank_validator.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "features/calculator/domain/calculator_constants.h"

namespace features::calculator {

namespace {

QString textOf(const char *key, const QString &languageCode)
{
    return LabelTranslation::translate(QString::fromLatin1(key), languageCode);
}

QString withLimit(const char *key, const QString &limit, const QString &languageCode)
{
    QString text = textOf(key, languageCode);
    text.replace(QStringLiteral("{limit}"), limit);
    return text;
}

bool breaksTallFootprint(double a, double b, double h)
{
    return h > 3 && (a < 2 || b < 2);
}

bool breaksRaisedFootprint(double a, double b, double h)
{
    return h > 1 && (a < 1 || b < 1);
}

} // namespace

QStringList TankValidator::validate(const TankParametersModel &tank) const
{
    return validate(tank, LabelTranslation::currentLanguage());
}

QStringList TankValidator::validate(const TankParametersModel &tank, const QString &languageCode) const
{
    const double a = tank.a();
    const double b = tank.b();
    const double h = tank.h();
    QStringList errors;

    const bool halfLayer = tank.hHalf >= 1;
    const double heightLimit = halfLayer ? calculator::kMaxHeightWithHalfLayerModules
                                         : calculator::kMaxHeightModules;
    if (h > heightLimit) {
        // The number shown is a literal separate from the constant compared above, so the two must
        // be changed together; the same holds for the side limits below.
        errors << (halfLayer ? withLimit("err_height_limit_half", QStringLiteral("3.5"), languageCode)
                             : withLimit("err_height_limit", QStringLiteral("4"), languageCode));
    }
    if (a > calculator::kMaxSideModules)
        errors << withLimit("err_length_limit", QStringLiteral("30"), languageCode);
    if (b > calculator::kMaxSideModules)
        errors << withLimit("err_width_limit", QStringLiteral("30"), languageCode);
    if (a < 0.5 || b < 0.5)
        errors << textOf("err_min_footprint", languageCode);
    if (h < 1)
        errors << textOf("err_min_height", languageCode);
    if (breaksTallFootprint(a, b, h))
        errors << textOf("err_height_3_footprint", languageCode);
    // A tank 3.5 high with a side of 0.5 breaks this rule and the previous one, and gets both
    // messages.
    if (breaksRaisedFootprint(a, b, h))
        errors << textOf("err_height_1_footprint", languageCode);
    return errors;
}

bool TankValidator::hasHeightAreaError(const TankParametersModel &tank) const
{
    return breaksTallFootprint(tank.a(), tank.b(), tank.h())
        || breaksRaisedFootprint(tank.a(), tank.b(), tank.h());
}

} // namespace features::calculator
