/*
 * Builds the column of offer actions from a state and a set of callbacks. Each state change goes
 * through rebuild, which clears the column, asks OfferDetailActionLayout for the placement and
 * creates the controls anew, so no control is ever updated in place. The same layout decides what
 * the more-actions sheet lists. The sheets run as detached tasks that can outlast this widget, so
 * what they call later either holds its own copy of a callback or checks a QPointer first.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_action_buttons.h"

#include "common/selection/app_shortcut_group.h"
#include "common/selection/app_shortcut_link.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_loading_secondary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/offers/pages/offer_detail/offer_detail_action_icons.h"
#include "features/offers/pages/offer_detail/offer_detail_action_layout.h"
#include "features/offers/pages/offer_detail/offer_detail_more_actions_sheet.h"
#include "features/offers/pages/offer_detail/offer_detail_page_actions.h"
#include "features/offers/pages/record_access/record_access_sheet.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QPointer>
#include <QVBoxLayout>

namespace features::offers {

namespace {

QString translated(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }

// Runs a callback the page may not have given.
std::function<void()> orNothing(const std::function<void()> &callback)
{
    // The callback is copied into the lambda, so it can still be called after this widget is gone.
    // The result itself is never empty: code that tests it for a target finds one even when the
    // page gave no callback.
    return [callback] {
        if (callback)
            callback();
    };
}

// Both parameters are taken by value because they must live in the coroutine frame while the sheet
// is open. If the widget is already gone, the task ends without showing anything.
QCoro::Task<void> showAccessSheet(RecordAccessSheetConfig config, QPointer<QWidget> context)
{
    if (context)
        co_await showRecordAccessSheet(std::move(config), context.data());
}

} // namespace

OfferDetailActionButtons::OfferDetailActionButtons(State state, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , state_(std::move(state))
    , callbacks_(std::move(callbacks))
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("offerDetailActionButtons"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    // Texts are translated at the moment a control is built, so showing them in another language
    // takes a full rebuild.
    VyrelThemeScope::followLanguage(this, [this] { rebuild(); });
}

void OfferDetailActionButtons::setState(State state)
{
    // The state is replaced before the rebuild, since every build method reads state_ and takes no
    // state of its own.
    state_ = std::move(state);
    rebuild();
}

void OfferDetailActionButtons::clearControls()
{
    // takeAt returns null once the column is empty, which ends the loop.
    while (QLayoutItem *item = column_->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A control may be rebuilt away from inside its own click: it goes once that returns.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item over to the caller. Deleting the item does not delete its
        // widget, which is why the widget gets its own deleteLater above.
        delete item;
    }
}

void OfferDetailActionButtons::rebuild()
{
    clearControls();
    const OfferDetailActionLayout layout = OfferDetailActionLayout::resolve(state_.capabilities, state_.showPricing);
    // With nothing to offer the whole widget is hidden, so the page keeps no blank space for it; a
    // later state with actions shows it again.
    setVisible(!layout.isEmpty());
    if (layout.isEmpty())
        return;
    if (!layout.shortcuts.isEmpty()) {
        column_->addWidget(buildShortcuts(layout.shortcuts));
        // The hint belongs to the PDF link, so it is left out when the layout has no such link,
        // even while a request is pending.
        if (layout.shortcuts.contains(OfferDetailActionId::viewPdf) && state_.pendingDiscountRequest)
            column_->addWidget(hint("offer_detail_pdf_pending_discount_request", QStringLiteral("pdfPendingHint")));
    }
    if (!layout.priority.isEmpty()) {
        // The layout puts at most one action into priority, so the first entry is the whole list.
        const OfferDetailActionId primary = layout.priority.first();
        if (QWidget *button = buildPrimary(primary))
            column_->addWidget(button);
        if (primary == OfferDetailActionId::createOrder && state_.capabilities.showCreateOrderPendingHint)
            column_->addWidget(
                hint("offer_detail_order_pending_discount_request", QStringLiteral("createOrderPendingHint")));
    }
    if (layout.hasSheet()) {
        // The spinner appears here only when editing pricing sits in the sheet. If it is the
        // primary button, that button spins itself and this one is merely disabled.
        const bool spinning = state_.isEditingPricing && layout.sheet.contains(OfferDetailActionId::editPricing);
        auto *more = new AppLoadingSecondaryButton(spinning, [this] { openMoreActions(); },
                                                   translated("more_actions_action"));
        more->setExpanded(true);
        more->setObjectName(QStringLiteral("moreActionsButton"));
        // Nothing else starts while the pricing edit runs.
        if (state_.isEditingPricing)
            more->setEnabled(false);
        column_->addWidget(more);
    }
}

QWidget *OfferDetailActionButtons::buildShortcuts(const QList<OfferDetailActionId> &shortcuts)
{
    QList<QWidget *> links;
    for (OfferDetailActionId action : shortcuts) {
        if (action == OfferDetailActionId::viewPdf) {
            // The link stays in place when the PDF can't be opened or is already being opened, but
            // gets an empty callback, so a second click cannot start another run from here.
            const bool enabled = state_.capabilities.canOpenPdf && !state_.isOpeningPdf;
            auto *link = new AppShortcutLink(OfferDetailActionIcons::viewPdf(), translated("offer_detail_view_pdf"),
                                             enabled ? orNothing(callbacks_.onOpenPdf) : std::function<void()>(),
                                             state_.isOpeningPdf);
            link->setObjectName(QStringLiteral("viewPdfLink"));
            links << link;
        } else if (action == OfferDetailActionId::viewLinkedOrders) {
            // Only orders that aren't cancelled are counted. One order gives the plain label; with
            // three, {count} in the other label is replaced by 3.
            const qsizetype count = state_.capabilities.activeLinkedOrders.size();
            const QString label = count <= 1 ? translated("order_view_existing")
                                             : translated("order_view_existing_count")
                                                   .replace(QStringLiteral("{count}"), QString::number(count));
            auto *link = new AppShortcutLink(OfferDetailActionIcons::linkedOrders(), label,
                                             orNothing(callbacks_.onOpenLinkedOrders));
            link->setObjectName(QStringLiteral("viewLinkedOrdersLink"));
            links << link;
        }
    }
    auto *group = new AppShortcutGroup(links, true);
    group->setObjectName(QStringLiteral("offerDetailShortcuts"));
    return group;
}

// Only the three actions the layout can choose as primary are handled. Each keeps its place while
// it can't be used or is busy, so the column doesn't jump.
QWidget *OfferDetailActionButtons::buildPrimary(OfferDetailActionId action)
{
    switch (action) {
    case OfferDetailActionId::createOrder: {
        // A shown but disabled action gets an empty callback instead of orNothing, whose result
        // would count as a real one. The hint added by rebuild gives the reason when a discount
        // request is pending.
        auto *button = new AppPrimaryButton(state_.capabilities.isCreateOrderEnabled
                                                ? orNothing(callbacks_.onCreateOrder)
                                                : std::function<void()>(),
                                            translated("offer_order_title"), OfferDetailActionIcons::createOrder());
        button->setExpanded(true);
        button->setObjectName(QStringLiteral("createOrderButton"));
        return button;
    }
    case OfferDetailActionId::editPricing: {
        auto *button = new AppLoadingSecondaryButton(state_.isEditingPricing, orNothing(callbacks_.onEditPricing),
                                                     translated("offer_edit_pricing_action"),
                                                     OfferDetailActionIcons::editPricing());
        button->setExpanded(true);
        button->setObjectName(QStringLiteral("editPricingButton"));
        return button;
    }
    case OfferDetailActionId::requestDiscount: {
        auto *button = new AppSecondaryButton(orNothing(callbacks_.onRequestDiscount),
                                              translated("discount_request_create_action"),
                                              OfferDetailActionIcons::requestDiscount(), false, true, 44);
        button->setObjectName(QStringLiteral("requestDiscountButton"));
        return button;
    }
    default:
        // Null means there is no primary form for the action, and rebuild then adds no button.
        return nullptr;
    }
}

QWidget *OfferDetailActionButtons::hint(const char *key, const QString &objectName)
{
    // The theme is read when the label is made, so the colour is the one current at that rebuild.
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QLabel *label = makeVyrelLabel(translated(key),
                                   theme.typography.step(4).withSize(12).withColor(theme.colors.mutedForeground));
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

void OfferDetailActionButtons::openMoreActions()
{
    // This method is public and can be reached without the button, so the disabled button is no
    // protection: the layout and the running pricing edit are checked again here.
    const OfferDetailActionLayout layout = OfferDetailActionLayout::resolve(state_.capabilities, state_.showPricing);
    if (!layout.hasSheet() || state_.isEditingPricing)
        return;
    // The sheet may still be open when this widget is destroyed. The record access entry calls
    // back into the widget and so needs the QPointer; the other entries carry copies of the page's
    // callbacks and don't touch it.
    const QPointer<OfferDetailActionButtons> self(this);
    OfferDetailMoreActionsCallbacks callbacks;
    callbacks.onEditPricing = orNothing(callbacks_.onEditPricing);
    callbacks.onRequestDiscount = orNothing(callbacks_.onRequestDiscount);
    callbacks.onDelete = orNothing(callbacks_.onDelete);
    callbacks.onRecordAccess = [self] {
        if (self)
            self->openRecordAccess();
    };
    DetachedTask::start(showOfferDetailMoreActionsSheet(layout.sheet, this, state_.isDeleting, state_.isEditingPricing,
                                                        std::move(callbacks)));
}

void OfferDetailActionButtons::openRecordAccess()
{
    // Copied out so that the save handler captures the callback and not this widget, which may be
    // gone by the time the list is stored.
    const auto onSaved = callbacks_.onAccessSaved;
    RecordAccessSheetConfig config = OfferDetailPageActions::recordAccessConfig(
        state_.offer, [onSaved](const QStringList &ids) {
            if (onSaved)
                onSaved(ids);
        });
    DetachedTask::start(showAccessSheet(std::move(config), QPointer<QWidget>(this)));
}

} // namespace features::offers
