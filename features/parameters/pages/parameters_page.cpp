/*
 * Lets a user with the right to edit parameters change module dimensions, the KDV rate and
 * exchange rates, and leads on to the pages for the larger lists. ParametersController holds the
 * field texts: typing goes to it through onChanged, and its textChanged signal brings its own
 * rewrites back to the fields. refreshState() is the one place that turns the controller's state,
 * the rate metadata and the saving_ and refreshing_ flags into what the buttons and labels show,
 * so it has to follow each change of those flags. Saving and refreshing run as coroutines that may
 * outlast the page, so they hold the controller by shared pointer.
 */
#include "features/features_namespace.h"
#include "features/parameters/pages/parameters_page.h"

#include "common/inputs/app_form_state.h"
#include "common/inputs/app_form_state_validation.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_loading_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/locale_number_helper.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "features/exchange_rates/controllers/exchange_rate_controller.h"
#include "features/exchange_rates/utils/exchange_rate_metadata_formatter.h"
#include "features/parameters/pages/parameters_configurator_templates_page.h"
#include "features/parameters/pages/parameters_payment_types_page.h"
#include "features/parameters/pages/parameters_volume_pricing_page.h"
#include "features/parameters/pages/parameters_production_stages_page.h"
#include "features/parameters/pages/parameters_thickness_rules_page.h"
#include "features/parameters/utils/parameters_access_policy.h"
#include "features/parameters/utils/parameters_save_feedback.h"
#include "common/widgets/settings_single_column_page_body.h"
#include "features/parameters/widgets/parameters_section_card.h"
#include "features/parameters/widgets/parameters_tappable_list_row.h"
#include "features/parameters/widgets/settings_save_button.h"
#include "features/settings/utils/offer_settings_page_gate.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <map>

namespace features::parameters {

namespace {

using Field = ParametersController::Field;

constexpr int kCardSpacing = 8;
constexpr int kFieldGap = 8;
constexpr int kCaptionPixelSize = 13;
constexpr int kLinkRowPadding = 12;
constexpr char32_t kChevronGlyph = 0xE053;

// The registry is a local static, so it is filled at its first use, whatever the order in which
// other static objects are set up. It is shared by all instances of the page and has no lock.
std::map<ParametersPage::Link, ParametersPage::PageOpener> &openers()
{
    static std::map<ParametersPage::Link, ParametersPage::PageOpener> registry = {
        {ParametersPage::Link::volumePricingTiers, &ParametersVolumePricingPage::open},
        {ParametersPage::Link::paymentTypes, &ParametersPaymentTypesPage::open},
        {ParametersPage::Link::productionStages, &ParametersProductionStagesPage::open},
        {ParametersPage::Link::configuratorTemplates, &ParametersConfiguratorTemplatesPage::open},
        {ParametersPage::Link::thicknessRules, &ParametersThicknessRulesPage::open},
    };
    return registry;
}

QString linkTitleKey(ParametersPage::Link link)
{
    switch (link) {
    case ParametersPage::Link::volumePricingTiers: return QStringLiteral("volume_pricing_tiers_title");
    case ParametersPage::Link::paymentTypes: return QStringLiteral("payment_types_title");
    case ParametersPage::Link::productionStages: return QStringLiteral("production_stages_title");
    case ParametersPage::Link::configuratorTemplates: return QStringLiteral("configurator_templates_title");
    case ParametersPage::Link::thicknessRules: return QStringLiteral("thickness_rules_title");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new Link lacks its title here.
    return QString();
}

// Every editable field of the page: a number above 0 in the current language.
std::optional<QString> parametersNumericValidator(const QString &text, const QString &languageCode)
{
    // The results are translation keys, not texts, which is why makeField() sets
    // errorsAreTranslationKeys. An empty text gets its own message; a text that does not parse, or
    // parses to 0 or less, gets the other one. So "0" is refused with please_enter_valid_number.
    if (text.isEmpty())
        return QStringLiteral("please_enter_value");
    const auto value = LocaleNumberHelper::tryParse(text, languageCode);
    if (!value || *value <= 0)
        return QStringLiteral("please_enter_valid_number");
    return std::nullopt;
}

QLabel *caption(const QString &key)
{
    auto *label = new QLabel;
    QFont font = label->font();
    font.setPixelSize(kCaptionPixelSize);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    VyrelThemeScope::translateLabel(label, key);
    return label;
}

// A link row's trailing chevron.
class Chevron : public QWidget {
public:
    Chevron() { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The colour is read from the current theme at each paint, so nothing has to be stored or
        // updated here when the theme changes.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        AppDuziva::paint(p, QRectF(rect()), AppIconData::duziva(kChevronGlyph), 18,
                         VyrelThemeScope::current().colors.mutedForeground);
    }
};

// The fields show the stored rates again whatever came of the refresh, and whether or not the
// page is still there.
QCoro::Task<Caught<bool>> refreshRatesInto(std::shared_ptr<ParametersController> controller)
{
    // caught() turns an exception into a value, so the next line runs after a failed refresh too.
    // The controller comes in as a shared pointer by value and therefore lives in the coroutine
    // frame until this is done.
    Caught<bool> refreshed = co_await caught(exchange_rates::ExchangeRateController::instance().refresh());
    controller->syncExchangeRateFields();
    co_return refreshed;
}

} // namespace

void ParametersPage::setLinkOpener(Link link, PageOpener opener)
{
    // Replaces the entry for the link or adds one. buildLinks() copies the openers when a page is
    // constructed, so a page that already exists keeps the ones it was built with.
    openers()[link] = std::move(opener);
}

ParametersPage::PageOpener ParametersPage::linkOpener(Link link)
{
    const auto found = openers().find(link);
    // An unknown link gives an empty function, which buildLinks() tests before it makes a row.
    // find() is used because operator[] would insert an entry.
    return found == openers().end() ? PageOpener() : found->second;
}

ParametersPage::ParametersPage(QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_shared<ParametersController>())
{
    setObjectName(QStringLiteral("parametersPage"));
    body_ = new SettingsSingleColumnPageBody;
    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    VyrelThemeScope::translateLabel(header->titleLabel(), QStringLiteral("parameters_title"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body_, header));
    // After a refusal save_, formState_ and the field widgets do not exist and no signal is
    // connected. refreshState() and saveParameters() recognise such a page by the null save_ and
    // formState_.
    if (settings::OfferSettingsPageGate::refuse(this, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                QStringLiteral("parameters_manager_only")))
        return;

    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("parametersForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kCardSpacing);
    column->addWidget(buildDimensionsCard());
    column->addWidget(buildKdvCard());
    column->addWidget(buildRatesCard());
    column->addWidget(buildLinks());
    save_ = new SettingsSaveButton([this] { DetachedTask::start(saveParameters()); });
    save_->setObjectName(QStringLiteral("parametersSave"));
    // This adds to the layout's own spacing: the gap above the save button is 8 + 8 = 16 pixels,
    // against 8 between the cards.
    column->addSpacing(kCardSpacing);
    column->addWidget(save_);
    column->addSpacing(16);
    column->addStretch(1);
    formState_ = std::make_unique<AppFormState>(form);
    body_->setContent(form);

    // Texts the controller rewrites itself (a language change, a rate refresh) reach the fields.
    connect(controller_.get(), &ParametersController::textChanged, this, [this](Field field) {
        // A field that was not built gives null here. The comparison leaves alone a field that
        // already shows the text, so a change that began with the user's typing is not written
        // back into the field being edited.
        AppLabeledTextField *edit = fields_.value(field);
        if (edit && edit->text() != controller_->text(field))
            edit->setText(controller_->text(field));
    });
    connect(controller_.get(), &ParametersController::hasValidChangesChanged, this, [this] { refreshState(); });
    exchange_rates::ExchangeRateController &rates = exchange_rates::ExchangeRateController::instance();
    // The three signals can share one list only while their pointer types are the same. The rate
    // controller is shared and can outlive the page; passing `this` as context ends the
    // connections when the page is destroyed.
    for (auto signal : {&exchange_rates::ExchangeRateController::lastFetchedAtChanged,
                        &exchange_rates::ExchangeRateController::lastUsdSourceChanged,
                        &exchange_rates::ExchangeRateController::lastEurSourceChanged})
        connect(&rates, signal, this, [this] { refreshState(); });
    VyrelThemeScope::followLanguage(this, [this] { refreshState(); });
    // Gives the buttons and the rate labels their first state, since the connections above only
    // report later changes.
    refreshState();
}

ParametersPage::~ParametersPage() = default;

QCoro::Task<void> ParametersPage::open(QWidget *context)
{
    // The constructor repeats this check, so a page made without open() is gated as well.
    return settings::OfferSettingsPageGate::open(context, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                 QStringLiteral("parameters_manager_only"),
                                                 [] { return new ParametersPage; });
}

AppLabeledTextField *ParametersPage::makeField(Field field, const QString &labelKey, const QString &suffix, bool readOnly,
                                              const QString &fixedLabel)
{
    AppLabeledTextField::Options options;
    // A label with a key is translated and follows the language further down. Without a key the
    // fixed label is used as it is: "USD" for a rate, or an empty label for the KDV field, whose
    // card title already names it.
    options.label = labelKey.isEmpty() ? fixedLabel : LabelTranslation::translate(labelKey);
    options.keyboardType = AppKeyboardType::numberDecimal;
    options.suffixText = suffix;
    options.textAlignment = Qt::AlignRight;
    options.readOnly = readOnly;
    options.errorsAreTranslationKeys = true;
    // A read-only field gets neither validator nor onChanged, so it cannot block a save or write
    // to the controller. Its text changes only through the controller's textChanged signal.
    if (!readOnly) {
        options.validator = [](const QString &text) {
            // The locale is read when the check runs, not when the field is built, so the text is
            // judged by the language in force at that moment.
            return parametersNumericValidator(text, AppSettings::instance().locale());
        };
        options.onChanged = [this, field](const QString &text) { controller_->setText(field, text); };
    }
    auto *edit = new AppLabeledTextField(options);
    // The constructor connects textChanged only after the fields are built, so the starting text
    // has to be fetched here.
    edit->setText(controller_->text(field));
    if (!labelKey.isEmpty())
        VyrelThemeScope::followLanguage(edit, [edit, labelKey] { edit->setLabel(LabelTranslation::translate(labelKey)); });
    // The textChanged handler finds the widget through this map. There is one entry for a Field,
    // so a second widget for the same one would take its place and the first would get no more
    // updates.
    fields_.insert(field, edit);
    return edit;
}

QWidget *ParametersPage::buildDimensionsCard()
{
    // Builds one row with width and height sharing the space equally. The flag only affects the
    // height: it is passed on as makeField()'s readOnly argument, while the width stays editable
    // for both modules.
    const auto pair = [this](Field width, Field height, bool halfModule) {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kFieldGap);
        layout->addWidget(makeField(width, QStringLiteral("width"), QStringLiteral(" mm")), 1);
        // The half module's height is the full module's and is not typed on its own.
        layout->addWidget(makeField(height, QStringLiteral("height"), QStringLiteral(" mm"), halfModule), 1);
        return row;
    };
    auto *spacer = new QWidget;
    spacer->setFixedHeight(16);
    return new ParametersSectionCard({QStringLiteral("module_dimensions_title"), true, false},
                                     {caption(QStringLiteral("full_module_label")),
                                      pair(Field::FullModuleWidth, Field::FullModuleLength, false), spacer,
                                      caption(QStringLiteral("half_module_label")),
                                      pair(Field::HalfModuleWidth, Field::HalfModuleLength, true)});
}

QWidget *ParametersPage::buildKdvCard()
{
    return new ParametersSectionCard({QStringLiteral("kdv_rate_title"), true, false},
                                     {makeField(Field::KdvRate, QString(), QStringLiteral("%"))});
}

QWidget *ParametersPage::buildRatesCard()
{
    // `source` is a reference to a pointer member, so the label created inside the lambda ends up
    // in usdSource_ or eurSource_, where refreshState() fills in its text.
    const auto rateColumn = [this](Field field, const QString &label, QLabel *&source) {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        // The currency codes read the same in every language.
        layout->addWidget(makeField(field, QString(), QStringLiteral(" \u20BA"), false, label));
        source = new QLabel;
        source->setWordWrap(true);
        VyrelThemeScope::colorLabel(source, &VyrelColorScheme::mutedForeground);
        layout->addWidget(source);
        return column;
    };
    auto *fieldsRow = new QWidget;
    auto *row = new QHBoxLayout(fieldsRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kFieldGap);
    row->addWidget(rateColumn(Field::UsdRate, QStringLiteral("USD"), usdSource_), 1);
    row->addWidget(rateColumn(Field::EurRate, QStringLiteral("EUR"), eurSource_), 1);

    // Left without text here; refreshState() writes the line from the time of the last fetch.
    lastUpdated_ = new QLabel;
    lastUpdated_->setObjectName(QStringLiteral("ratesLastUpdated"));
    VyrelThemeScope::colorLabel(lastUpdated_, &VyrelColorScheme::mutedForeground);
    refresh_ = new AppLoadingSecondaryButton(false, [this] { DetachedTask::start(refreshRates()); },
                                             LabelTranslation::translate(QStringLiteral("exchange_rates_refresh")));
    refresh_->setObjectName(QStringLiteral("ratesRefresh"));
    auto *top = new QWidget;
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(lastUpdated_, 1);
    topRow->addWidget(refresh_);
    return new ParametersSectionCard({QStringLiteral("exchange_rates_title"), true, false}, {top, fieldsRow});
}

QWidget *ParametersPage::buildLinks()
{
    QList<QWidget *> rows;
    // This list decides both which rows appear and their order. A new Link needs an entry here as
    // well as in openers() and linkTitleKey().
    for (Link link : {Link::volumePricingTiers, Link::paymentTypes, Link::productionStages,
                      Link::configuratorTemplates, Link::thicknessRules}) {
        const PageOpener opener = linkOpener(link);
        if (!opener)
            continue;
        auto *content = new QWidget;
        auto *layout = new QHBoxLayout(content);
        layout->setContentsMargins(0, kLinkRowPadding, 0, kLinkRowPadding);
        auto *title = new QLabel;
        VyrelThemeScope::translateLabel(title, linkTitleKey(link));
        layout->addWidget(title, 1);
        layout->addWidget(new Chevron);
        // The opener is captured by value, so the row does not depend on the registry after it is
        // built. The page itself is passed as the context for opening the next one.
        auto *row = new ParametersTappableListRow([this, opener] { DetachedTask::start(opener(this)); }, content);
        row->setObjectName(linkTitleKey(link));
        links_.insert(link, row);
        rows << row;
    }
    return new ParametersSectionCard({QString(), false, false}, rows);
}

void ParametersPage::refreshState()
{
    // save_ is the last of the widgets used below to be created. When it is set, refresh_,
    // lastUpdated_ and the two source labels exist too, so this single test covers them all.
    if (!save_)
        return;
    // Whether saving is allowed and whether a save is running are passed separately: the first
    // comes from the controller's valid changes, the second from this page's flag.
    save_->setSaveAllowed(controller_->hasValidChanges());
    save_->setSaving(saving_);
    exchange_rates::ExchangeRateController &rates = exchange_rates::ExchangeRateController::instance();
    refresh_->setText(LabelTranslation::translate(QStringLiteral("exchange_rates_refresh")));
    refresh_->setLoadingState(refreshing_);
    lastUpdated_->setText(exchange_rates::ExchangeRateMetadataFormatter::formatLastUpdatedLine(rates.lastFetchedAt()));
    usdSource_->setText(exchange_rates::ExchangeRateMetadataFormatter::fieldSourceCaption(rates.lastUsdSource()));
    eurSource_->setText(exchange_rates::ExchangeRateMetadataFormatter::fieldSourceCaption(rates.lastEurSource()));
    // While a save runs the page keeps its place: leaving then would drop the result.
    setProperty(AppPageRoute::kHoldsBackNavigationProperty, saving_);
}

QCoro::Task<void> ParametersPage::saveParameters()
{
    // A second press during a running save ends here, and so does a call on a refused page, which
    // has no form state.
    if (saving_ || !formState_)
        co_return;
    // Validation comes before the flag is set, so a form with errors leaves the page in its normal
    // state and needs no clean-up.
    if (!AppFormStateValidation::validateWithFeedback(*formState_))
        co_return;
    // The rights are read again now: they may have been taken away while the page was open.
    if (!ParametersAccessPolicy::currentUserCanEditParameters()) {
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("parameters_not_saved_manager_only")),
                          AppSnackBarType::alert);
        co_return;
    }
    // The coroutine takes its own reference because controller_ goes away with the page, while the
    // save must still have a live controller.
    const std::shared_ptr<ParametersController> controller = controller_;
    // Set before the first suspension. Nothing else can run on this thread between the test at the
    // top and this line, so two saves cannot start together.
    saving_ = true;
    refreshState();
    // The save starts even when the page closes during this turn of the event loop.
    co_await yieldToUi();
    // The lines that follow use members without checking that the page still exists, so they rely
    // on whileAlive() to guard the wait.
    const Caught<OrganizationSettingsSaveResult> saved = co_await whileAlive(this, caught(controller->saveParameters()));
    saving_ = false;
    refreshState();
    // The error has to be looked at first, because saved.value is dereferenced below and stands
    // for a result only when nothing was thrown. A thrown error and a result that reports failure
    // thus take different routes, and both leave the page open with the user's entries.
    if (saved.error) {
        AppErrorHandler::presentAfterFrame(saved.error);
        co_return;
    }
    if (const auto messageKey = ParametersSaveFeedback::failureMessage(*saved.value)) {
        AppSnackBar::show(this, *messageKey, AppSnackBarType::alert);
        co_return;
    }
    AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("parameters_saved")), AppSnackBarType::info);
    // Only a stored save closes the page. By now saving_ is false and refreshState() has lifted
    // the hold on back navigation.
    AppNavigator::popRouteOf(this);
}

QCoro::Task<void> ParametersPage::refreshRates()
{
    if (refreshing_)
        co_return;
    refreshing_ = true;
    refreshState();
    // controller_ is copied into the inner coroutine, which touches no member of the page. The
    // page's own state is handled only here, after the guarded wait.
    const Caught<bool> refreshed = co_await whileAlive(this, refreshRatesInto(controller_));
    refreshing_ = false;
    refreshState();
    // The value is read only when there was no error. A refresh that ends without an exception but
    // answers false counts as failed as well, so it brings the alert and not the success message.
    const bool ok = !refreshed.error && *refreshed.value;
    AppSnackBar::show(this,
                      LabelTranslation::translate(ok ? QStringLiteral("exchange_rates_refreshed")
                                                     : QStringLiteral("exchange_rates_fetch_failed")),
                      ok ? AppSnackBarType::info : AppSnackBarType::alert);
}

} // namespace features::parameters
