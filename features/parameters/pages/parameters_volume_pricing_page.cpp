/*
 * Draws the volume pricing tiers as a card of rows and writes each confirmed change straight away.
 * rebuildCard makes the card from the controller's working tiers. addTier and editTier open the
 * editor sheet, whose callbacks hand a controller call to apply. That one path checks the rights,
 * sets writing_, waits for the write and reports a failure. While writing_ is set, no further
 * sheet opens from this page.
 */
#include "features/features_namespace.h"
#include "features/parameters/pages/parameters_volume_pricing_page.h"

#include "common/widgets/app_list_divider.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/settings_single_column_page_body.h"
#include "core/localization/label_translation.h"
#include "core/models/volume_pricing_tier_list_helper.h"
#include "core/stores/app_settings.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/parameters/models/volume_pricing_tier_editor_draft.h"
#include "features/parameters/utils/parameters_access_policy.h"
#include "features/parameters/utils/parameters_save_feedback.h"
#include "features/parameters/widgets/parameters_add_button.h"
#include "features/parameters/widgets/parameters_section_card.h"
#include "features/parameters/widgets/volume_pricing_tier_editor_sheet.h"
#include "features/parameters/widgets/volume_pricing_tier_row.h"
#include "features/settings/utils/offer_settings_page_gate.h"
#include "ui/application/app_error_handler.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace features::parameters {

namespace {

QString languageCode()
{
    return AppSettings::instance().locale();
}

} // namespace

// The controller gets the page as its Qt parent and is destroyed with it, so the destructor has
// nothing to release.
ParametersVolumePricingPage::ParametersVolumePricingPage(QWidget *parent)
    : QWidget(parent)
    , controller_(new ParametersController(this))
{
    setObjectName(QStringLiteral("parametersVolumePricingPage"));
    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    VyrelThemeScope::translateLabel(header->titleLabel(), QStringLiteral("volume_pricing_tiers_title"));
    body_ = new SettingsSingleColumnPageBody;
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body_, header));
    connect(controller_, &ParametersController::tempVolumePricingTiersChanged, this, [this] { rebuildCard(); });
    // The row language and the add button's text are strings read when the card is built, so a
    // change of language needs a new card.
    VyrelThemeScope::followLanguage(this, [this] { rebuildCard(); });
    rebuildCard();
    settings::OfferSettingsPageGate::refuse(this, ParametersAccessPolicy::currentUserCanEditParameters(),
                                            QStringLiteral("parameters_manager_only"));
}

ParametersVolumePricingPage::~ParametersVolumePricingPage() = default;

QCoro::Task<void> ParametersVolumePricingPage::open(QWidget *context)
{
    return settings::OfferSettingsPageGate::open(context, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                 QStringLiteral("parameters_manager_only"), [] { return new ParametersVolumePricingPage; });
}

// Builds the whole card anew instead of patching rows. It runs on the controller's signal, on a
// language change and on both sides of a write, so pointers taken from rows(), addButton() or
// emptyLabel() are current only until the next rebuild.
void ParametersVolumePricingPage::rebuildCard()
{
    // Rows are numbered in this normalised order, and that number is the position each row's
    // callback hands to editTier.
    const QList<VolumePricingTier> tiers = VolumePricingTierListHelper::normalizeOrder(controller_->tempVolumePricingTiers());
    const QString language = languageCode();
    // These still point into the previous card. empty_ stays null unless the list is empty.
    rows_.clear();
    empty_ = nullptr;
    QList<QWidget *> children;
    if (tiers.isEmpty()) {
        empty_ = new QLabel;
        empty_->setObjectName(QStringLiteral("volumeTiersEmpty"));
        empty_->setWordWrap(true);
        VyrelThemeScope::translateLabel(empty_, QStringLiteral("volume_pricing_tiers_required"));
        VyrelThemeScope::colorLabel(empty_, &VyrelColorScheme::mutedForeground);
        children.append(empty_);
    }
    for (qsizetype i = 0; i < tiers.size(); ++i) {
        auto *row = new VolumePricingTierRow(i, tiers, language, [this, i] { editTier(i); });
        rows_.append(row);
        children.append(row);
        // Dividers stand between rows only: three tiers get two, a single tier gets none.
        if (i + 1 < tiers.size())
            children.append(new AppListDivider(AppListDivider::Tone::border));
    }
    addButton_ = new ParametersAddButton(LabelTranslation::translate(QStringLiteral("add_volume_pricing_tier")),
                                         [this] { addTier(); }, 8);
    addButton_->setObjectName(QStringLiteral("addVolumeTier"));
    // apply rebuilds after each switch of writing_, which is how the button goes off during a
    // write and comes back after it.
    addButton_->setEnabled(VolumePricingTierEditorDraft::canAddTier(tiers) && !writing_);
    children.append(addButton_);
    // The card keeps its own height; the page's remaining height stays below it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new ParametersSectionCard({QStringLiteral("volume_pricing_tiers_title"), false, false}, children));
    column->addStretch(1);
    body_->setContent(content);
}

void ParametersVolumePricingPage::addTier()
{
    const QList<VolumePricingTier> tiers = controller_->tempVolumePricingTiers();
    // The same condition as the button's enabled state, tested again because addTier is public and
    // can be called without the button.
    if (writing_ || !VolumePricingTierEditorDraft::canAddTier(tiers))
        return;
    // The sheet's callback can come after the page is gone. The pointer is null by then and the
    // tier is dropped without a write.
    const QPointer<ParametersVolumePricingPage> self(this);
    VolumePricingTierEditorSheet::show(
        this, {VolumePricingTierEditorDraft::forAdding(tiers, languageCode()), QStringLiteral("add_volume_pricing_tier"),
               QStringLiteral("add"),
               [self](const VolumePricingTier &tier) {
                   // The tier is copied into the inner lambda because the write can outlast this
                   // callback and the reference it was given.
                   if (self)
                       DetachedTask::start(self->apply([self, tier] { return self->controller_->insertBoundedVolumePricingTier(tier); }));
               },
               {}});
}

void ParametersVolumePricingPage::editTier(qsizetype position)
{
    if (writing_)
        return;
    const std::optional<VolumePricingTierEditorDraft> draft =
        VolumePricingTierEditorDraft::forEditing(controller_->tempVolumePricingTiers(), position, languageCode());
    // No draft means the position names no tier that can be edited, and no sheet opens.
    if (!draft)
        return;
    const QPointer<ParametersVolumePricingPage> self(this);
    // The write goes by id, not by position: if the tier at 0 disappears while the sheet for
    // position 2 is open, that tier moves to 1 but keeps its id.
    const QString id = draft->tierId();
    // Left empty when the draft may not be deleted, and the sheet is handed the empty function.
    std::function<QCoro::Task<void>()> onDelete;
    if (draft->canDelete()) {
        // The sheet that asks carries on as before once the deletion ends, whether or not this
        // page went meanwhile.
        onDelete = [self, id]() -> QCoro::Task<void> {
            // The sheet still needs a task to wait for, so a page that is gone answers with one
            // that finishes at once.
            if (!self)
                return []() -> QCoro::Task<void> { co_return; }();
            // This lambda is no coroutine itself. It returns the task of apply, which holds its
            // own copies of self and id, so nothing depends on this lambda's captures once it has
            // returned.
            return quietIfOwnerGone(self->apply([self, id] { return self->controller_->removeVolumePricingTierById(id); }));
        };
    }
    VolumePricingTierEditorSheet::show(
        this, {*draft, QStringLiteral("edit_volume_pricing_tier"), QStringLiteral("save"),
               [self, id](const VolumePricingTier &tier) {
                   if (self)
                       DetachedTask::start(
                           self->apply([self, id, tier] { return self->controller_->replaceVolumePricingTierById(id, tier); }));
               },
               onDelete});
}

QCoro::Task<void> ParametersVolumePricingPage::apply(
    std::function<QCoro::Task<ParametersController::VolumePricingTiersChange>()> change)
{
    // The rights as the signed-in user's record says now, not as the page was opened with.
    if (!ParametersAccessPolicy::currentUserCanEditParameters()) {
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("parameters_not_saved_manager_only")),
                          AppSnackBarType::alert);
        co_return;
    }
    // Set before the rebuild, so that the new card already shows the add button disabled.
    writing_ = true;
    rebuildCard();
    // apply reaches this point without suspending, so the page that the change lambdas use through
    // self still exists.
    QCoro::Task<ParametersController::VolumePricingTiersChange> running = change();
    // caught turns an exception into outcome.error, so the lines that clear writing_ also run
    // after a failed write; a throw here would skip them and leave the page locked. whileAlive
    // ties the wait to the page, whose members are used next.
    const Caught<ParametersController::VolumePricingTiersChange> outcome = co_await whileAlive(this, caught(std::move(running)));
    writing_ = false;
    rebuildCard();
    if (outcome.error) {
        AppErrorHandler::presentAfterFrame(outcome.error);
        co_return;
    }
    // The value is read only once an error is ruled out. An errorKey takes precedence over a
    // result, and when neither yields a message the change ends silently.
    std::optional<QString> message;
    if (outcome.value->errorKey)
        message = LabelTranslation::translate(*outcome.value->errorKey);
    else if (outcome.value->result)
        message = ParametersSaveFeedback::failureMessage(*outcome.value->result);
    if (message)
        AppSnackBar::show(this, *message, AppSnackBarType::alert);
}

} // namespace features::parameters
