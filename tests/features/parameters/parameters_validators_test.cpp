/*
 * Checks the texts of the parameter forms, once with validators that return a translated message
 * and once with one that returns only the message key. In both, an empty optional means that the
 * input is accepted. The form validators are told the language, while the price validator takes it
 * from the settings store, which therefore has to be prepared first.
 */
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/parameters/utils/parameters_form_validators.h"
#include "features/parameters/utils/price_parameter_value_validator.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::parameters;

namespace {

// Expected messages go through the same translation as the validators' own, so the cases do not
// depend on the wording or the current language.
std::optional<QString> translated(const char *key)
{
    return LabelTranslation::translate(QString::fromLatin1(key));
}

TEST(ParametersFormValidatorsTest, ChecksRequiredPositiveAndPercentFields)
{
    struct Case {
        const char *what;
        std::optional<QString> result;
        std::optional<QString> expected;
    };
    // A positive number excludes 0, while a percentage may be exactly 0 or 100. Spaces around a
    // number are ignored, and 1.080 is read as 1080 in Turkish. 100,5 is tested just above the
    // upper limit.
    const QList<Case> cases = {
        {"blank", ParametersFormValidators::requiredField(QStringLiteral("  ")), translated("required_field")},
        {"present", ParametersFormValidators::requiredField(QStringLiteral("x")), std::nullopt},
        {"positive blank", ParametersFormValidators::positiveNumber(QString(), QStringLiteral("tr")),
         translated("required_field")},
        {"positive 0", ParametersFormValidators::positiveNumber(QStringLiteral("0"), QStringLiteral("tr")),
         translated("please_enter_valid_number")},
        {"positive 1.080 tr", ParametersFormValidators::positiveNumber(QStringLiteral(" 1.080 "), QStringLiteral("tr")),
         std::nullopt},
        {"percent 0", ParametersFormValidators::ratePercent(QStringLiteral("0"), QStringLiteral("de")), std::nullopt},
        {"percent 100", ParametersFormValidators::ratePercent(QStringLiteral("100"), QStringLiteral("en")),
         std::nullopt},
        {"percent 100,5 tr", ParametersFormValidators::ratePercent(QStringLiteral("100,5"), QStringLiteral("tr")),
         translated("please_enter_ratio_between_0_100")},
        {"percent 100,5 de", ParametersFormValidators::ratePercent(QStringLiteral("100,5"), QStringLiteral("de")),
         translated("please_enter_ratio_between_0_100")},
        {"percent -1", ParametersFormValidators::ratePercent(QStringLiteral("-1"), QStringLiteral("en")),
         translated("please_enter_ratio_between_0_100")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(PriceParameterValueValidatorTest, GivesKeysInTheStoresLanguage)
{
    AppSettings::resetInstanceForTesting();
    // Validation reads this locale, so 12,5 is a number here because the comma is the Turkish
    // decimal mark.
    AppSettings::instance().bindableLocale().setValue(QStringLiteral("tr"));
    struct Case {
        std::optional<QString> text;
        std::optional<QString> key;
    };
    // Unlike the positive-number check of the forms, a price of 0 is accepted; -0,01 lies just
    // below that limit. A missing text and an empty one are treated alike.
    const QList<Case> cases = {
        {std::nullopt, QStringLiteral("required_field")},
        {QString(), QStringLiteral("required_field")},
        {QStringLiteral("0"), std::nullopt},
        {QStringLiteral("12,5"), std::nullopt},
        {QStringLiteral("-0,01"), QStringLiteral("invalid_value")},
        {QStringLiteral("abc"), QStringLiteral("invalid_value")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PriceParameterValueValidator::validateKey(c.text), c.key) << c.text.value_or(QStringLiteral("<none>")).toStdString();
    // Drops the Turkish locale again for later tests. The loop uses EXPECT, so a failing case does
    // not skip this reset.
    AppSettings::resetInstanceForTesting();
}

} // namespace
