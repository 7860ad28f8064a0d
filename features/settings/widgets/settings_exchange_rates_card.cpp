/*
 * Shows the USD and EUR rates in lira as read-only fields and offers a refresh. Rates and locale
 * are read from AppSettings; sources, busy state and fetch time from ExchangeRateController; the
 * card keeps no copy of them. A change signal from either one leads to rebuild(), which makes a
 * new shell from the current values and replaces the old one. refresh() itself only runs the fetch
 * and reports the outcome in a snack bar.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_exchange_rates_card.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "core/utils/locale_number_helper.h"
#include "features/exchange_rates/controllers/exchange_rate_controller.h"
#include "features/exchange_rates/utils/exchange_rate_metadata_formatter.h"
#include "features/settings/widgets/exchange_rate_field_with_source.h"
#include "features/settings/widgets/exchange_rates_card_shell.h"

#include <QHBoxLayout>

namespace features::settings {

using exchange_rates::ExchangeRateController;

namespace {

QWidget *readOnlyRateField(const QString &code, const QString &text)
{
    AppLabeledTextField::Options options;
    options.label = code;
    options.readOnly = true;
    options.textAlignment = Qt::AlignRight;
    auto *field = new AppLabeledTextField(options);
    // The name contains the shown text, so it changes with the rate and the language: "USD" gives
    // "USD-" followed by the formatted rate.
    field->setObjectName(code + QLatin1Char('-') + text);
    field->setText(text);
    return field;
}

} // namespace

ExchangeRatesCardShell *SettingsExchangeRatesCard::shell() const
{
    return shell_;
}

QString SettingsExchangeRatesCard::formatRate(const QString &languageCode, double rate)
{
    return LocaleNumberHelper::format(languageCode, rate, 2) + QStringLiteral(" ₺");
}

SettingsExchangeRatesCard::SettingsExchangeRatesCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsExchangeRatesCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AppSettings &settings = AppSettings::instance();
    ExchangeRateController &controller = ExchangeRateController::instance();
    // The braced list compiles only while its signals share one member-pointer type; a signal with
    // other parameters needs its own connect.
    for (auto signal : {&AppSettings::usdRateChanged, &AppSettings::eurRateChanged, &AppSettings::localeChanged})
        connect(&settings, signal, this, &SettingsExchangeRatesCard::rebuild);
    for (auto signal : {&ExchangeRateController::isRefreshingChanged, &ExchangeRateController::lastFetchedAtChanged,
                        &ExchangeRateController::lastUsdSourceChanged, &ExchangeRateController::lastEurSourceChanged})
        connect(&controller, signal, this, &SettingsExchangeRatesCard::rebuild);
    // The signals report later changes only, so the first shell is built here, after the layout
    // that rebuild() adds it to exists.
    rebuild();
}

void SettingsExchangeRatesCard::rebuild()
{
    const AppSettings &settings = AppSettings::instance();
    const ExchangeRateController &controller = ExchangeRateController::instance();
    const QString language = settings.locale();
    auto *row = new QWidget;
    auto *columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(12);
    // Stretch 1 on both fields shares the width equally, and AlignTop keeps them level when their
    // heights differ.
    columns->addWidget(new ExchangeRateFieldWithSource(
                           readOnlyRateField(QStringLiteral("USD"), formatRate(language, settings.usdRate())),
                           controller.lastUsdSource()),
                       1, Qt::AlignTop);
    columns->addWidget(new ExchangeRateFieldWithSource(
                           readOnlyRateField(QStringLiteral("EUR"), formatRate(language, settings.eurRate())),
                           controller.lastEurSource()),
                       1, Qt::AlignTop);
    // While a refresh runs the callback stays empty, so the shell has nothing to call and cannot
    // start a second fetch.
    std::function<void()> onRefresh;
    if (!controller.isRefreshing())
        onRefresh = [this] { DetachedTask::start(refresh()); };
    auto *shell = new ExchangeRatesCardShell(
        controller.isRefreshing(), onRefresh,
        exchange_rates::ExchangeRateMetadataFormatter::formatLastUpdatedLine(controller.lastFetchedAt()), {row});
    // The old shell is deleted at once, which also takes it out of the layout, so a pointer got
    // from shell() is good only until the next rebuild.
    if (shell_)
        delete shell_;
    shell_ = shell;
    layout()->addWidget(shell);
}

QCoro::Task<void> SettingsExchangeRatesCard::refresh()
{
    // The card can be destroyed while the fetch runs, and the code after the wait uses `this`;
    // that is why the wait is tied to the card.
    const bool refreshed = co_await whileAlive(this, ExchangeRateController::instance().refresh());
    if (refreshed)
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("exchange_rates_refreshed")), AppSnackBarType::info);
    else
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("exchange_rates_fetch_failed")), AppSnackBarType::alert);
}

} // namespace features::settings
