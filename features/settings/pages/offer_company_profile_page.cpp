/*
 * Shows the firm's company details and two logos as an editable form and writes them back. open()
 * hands the access decision to the gate, and the constructor passes the form's fixed set-up to the
 * base page and starts loading. Once load() has finished, well or badly, the form is built from
 * the controller, which holds the values from then on. An edit goes into the controller first and
 * is followed by refresh(), and save() sends the controller's state rather than reading the
 * widgets.
 */
#include "features/features_namespace.h"
#include "features/settings/pages/offer_company_profile_page.h"

#include "common/inputs/app_labeled_text_field.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/settings/utils/offer_settings_access_policy.h"
#include "features/settings/utils/offer_settings_page_gate.h"
#include "features/settings/widgets/offer_company_logo_picker.h"
#include "features/settings/widgets/settings_grouped_section_card.h"
#include "ui/application/app_error_handler.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QVBoxLayout>

namespace features::settings {

namespace {

constexpr int kFieldSpacing = 10;

// Answers with a translation key, not with finished text, or with nullopt when the value is
// accepted. Only the test trims: "   " is refused, while " A " passes and keeps its spaces.
std::optional<QString> requiredField(const QString &value)
{
    if (value.trimmed().isEmpty())
        return QStringLiteral("please_enter_value");
    return std::nullopt;
}

} // namespace

OfferCompanyProfilePage::OfferCompanyProfilePage(QWidget *parent)
    : SettingsFormPage({QStringLiteral("offerCompanyProfilePage"), QStringLiteral("offer_company_profile_title"),
                        OfferSettingsAccessPolicy::currentUserCanManageOfferSettings(), QStringLiteral("offer_settings_manager_only"),
                        {64, 64, 64, 64, 64, 64, 120, 120, 48}, QStringLiteral("companyProfileForm"),
                        QStringLiteral("companyProfileSave")},
                       parent)
    , controller_(std::make_shared<OfferCompanyProfileController>())
{
    // Called here, not earlier, because by now controller_ exists and virtual calls reach this
    // class's overrides such as load().
    startLoading();
}

OfferCompanyProfilePage::~OfferCompanyProfilePage() = default;

QCoro::Task<void> OfferCompanyProfilePage::open(QWidget *context)
{
    // The gate gets a function instead of a finished page because the constructor already starts
    // loading; no page exists until that function is called.
    return OfferSettingsPageGate::open(context, OfferSettingsAccessPolicy::currentUserCanManageOfferSettings(), QStringLiteral("offer_settings_manager_only"),
                                       [] { return new OfferCompanyProfilePage; });
}

QCoro::Task<void> OfferCompanyProfilePage::load()
{
    // This copy lives in the coroutine, so the controller outlasts the wait even if the page is
    // deleted meanwhile.
    const std::shared_ptr<OfferCompanyProfileController> controller = controller_;
    // caught() turns a failure into loaded.error instead of an exception, so the form below is
    // built in both cases. The lines after the wait use members of the page, hence whileAlive().
    const Caught<void> loaded = co_await whileAlive(this, caught(controller->load()));
    loading_ = false;
    // After a failed load the form is shown empty; nothing was loaded, so nothing can be saved.
    buildForm();
    if (loaded.error)
        AppErrorHandler::presentAfterFrame(loaded.error);
}

void OfferCompanyProfilePage::buildSections(QVBoxLayout *column)
{
    auto *fields = new QWidget;
    auto *fieldColumn = new QVBoxLayout(fields);
    fieldColumn->setContentsMargins(0, 4, 0, 4);
    fieldColumn->setSpacing(kFieldSpacing);
    // The callbacks below hold their own share of the controller, but they also capture the page
    // itself for refresh().
    const std::shared_ptr<OfferCompanyProfileController> c = controller_;
    // One row per text input. The member pointer names the controller string that the input reads
    // and writes, so one loop serves the whole list; the list's order is the order on screen and
    // in fields().
    struct FieldSpec {
        QString key;
        QString name;
        QString OfferCompanyProfileController::*value;
        AppKeyboardType keyboard;
    };
    const QList<FieldSpec> details = {
        {QStringLiteral("offer_company_profile_company_name"), QStringLiteral("companyName"),
         &OfferCompanyProfileController::companyName, AppKeyboardType::text},
        {QStringLiteral("offer_company_profile_address"), QStringLiteral("address"), &OfferCompanyProfileController::address,
         AppKeyboardType::text},
        {QStringLiteral("offer_company_profile_phone"), QStringLiteral("phone"), &OfferCompanyProfileController::phone,
         AppKeyboardType::phone},
        {QStringLiteral("offer_company_profile_contact_line"), QStringLiteral("contactLine"),
         &OfferCompanyProfileController::contactLine, AppKeyboardType::text},
        {QStringLiteral("offer_company_profile_tax_office"), QStringLiteral("taxOfficeInfo"),
         &OfferCompanyProfileController::taxOfficeInfo, AppKeyboardType::text},
        {QStringLiteral("offer_company_profile_jurisdiction_city"), QStringLiteral("jurisdictionCity"),
         &OfferCompanyProfileController::jurisdictionCity, AppKeyboardType::text},
    };
    for (const FieldSpec &detail : details) {
        AppLabeledTextField::Options options;
        options.label = LabelTranslation::translate(detail.key);
        options.keyboardType = detail.keyboard;
        // Only the phone row turns automatic capitals off; the other rows capitalize words.
        options.capitalization = detail.keyboard == AppKeyboardType::phone ? AppTextCapitalization::none
                                                                         : AppTextCapitalization::words;
        options.validator = requiredField;
        // Must match requiredField, which returns "please_enter_value" as a key to be translated.
        options.errorsAreTranslationKeys = true;
        // The member pointer is copied into the callback because the details list is gone when
        // buildSections() returns. The text is stored as typed, untrimmed.
        options.onChanged = [this, c, member = detail.value](const QString &text) {
            (*c).*member = text;
            refresh();
        };
        auto *field = new AppLabeledTextField(options);
        field->setObjectName(detail.name + QStringLiteral("Field"));
        // Takes the starting text from the controller, so the form has to be built after load()
        // has filled it.
        field->setText((*c).*detail.value);
        // The label above was translated once, for the language of that moment; this renews it.
        // The key is copied because the loop variable does not last.
        VyrelThemeScope::followLanguage(field, [field, key = detail.key] { field->setLabel(LabelTranslation::translate(key)); });
        fieldColumn->addWidget(field);
        fields_ << field;
    }
    column->addWidget(new SettingsGroupedSectionCard(QStringLiteral("offer_company_profile_info_section"), fields));

    auto *logos = new QWidget;
    auto *logoColumn = new QVBoxLayout(logos);
    logoColumn->setContentsMargins(0, 4, 0, 4);
    logoColumn->setSpacing(16);
    // The picker reports the preview bytes first and the base64 text second, while the controller
    // takes them the other way round. The image returns to the picker through refreshSections(),
    // which reads it from the controller.
    left_ = new OfferCompanyLogoPicker(
        QStringLiteral("offer_company_profile_left_logo"),
        [this, c](const QByteArray &preview, const QString &base64) {
            c->setLeftLogoPreview(base64, preview);
            refresh();
        },
        [this, c] {
            c->clearLeftLogo();
            refresh();
        });
    left_->setObjectName(QStringLiteral("leftLogoPicker"));
    right_ = new OfferCompanyLogoPicker(
        QStringLiteral("offer_company_profile_right_logo"),
        [this, c](const QByteArray &preview, const QString &base64) {
            c->setRightLogoPreview(base64, preview);
            refresh();
        },
        [this, c] {
            c->clearRightLogo();
            refresh();
        });
    right_->setObjectName(QStringLiteral("rightLogoPicker"));
    logoColumn->addWidget(left_);
    logoColumn->addWidget(right_);
    column->addWidget(new SettingsGroupedSectionCard(QStringLiteral("offer_company_profile_logos_section"), logos));
}

bool OfferCompanyProfilePage::canSave() const
{
    // The page adds no condition of its own; whether the form may be saved is decided by the
    // controller alone.
    return controller_->canSave();
}

// Only the logos are pushed back to their widgets. Text flows from field to controller, so
// rewriting the fields here is not needed. Both pickers are null until buildSections() has run, so
// this must not be called earlier.
void OfferCompanyProfilePage::refreshSections()
{
    left_->setPreview(controller_->leftLogo().preview);
    right_->setPreview(controller_->rightLogo().preview);
}

void OfferCompanyProfilePage::requestSave()
{
    // The caller gets control back without waiting for the result; the save runs on as a detached
    // task.
    DetachedTask::start(save());
}

QCoro::Task<void> OfferCompanyProfilePage::save()
{
    // When beginSave() refuses, nothing is written and no message key is passed on.
    if (!beginSave())
        co_return;
    const std::shared_ptr<OfferCompanyProfileController> controller = controller_;
    // The write is passed as a function so that runSave() determines when it starts. It captures
    // the controller and not the page, so the write itself does not depend on the page's lifetime.
    std::function<QCoro::Task<SaveOutcome>()> write = [controller] {
        return storedAs(controller->save(), QStringLiteral("offer_company_profile_saved"));
    };
    co_await runSave(std::move(write));
}

} // namespace features::settings
