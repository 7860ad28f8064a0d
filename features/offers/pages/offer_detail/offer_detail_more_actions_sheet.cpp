/*
 * Opens a sheet with one button for each requested action it knows and starts the action that was
 * picked. The sheet's body only reports a choice: an action button pops the route with its
 * OfferDetailActionId as the result, while the cancel button passes no id. The coroutine at the
 * end waits for that result and maps the id to one of the callbacks, so the action runs from there
 * and not inside the button's click. The busy flags are copied in when the sheet is opened and do
 * not follow later changes.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_more_actions_sheet.h"

#include "common/widgets/app_loading_destructive_secondary_button.h"
#include "common/widgets/app_loading_secondary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "features/offers/pages/offer_detail/offer_detail_action_icons.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QVBoxLayout>

namespace features::offers {

namespace {

// The sheet's content never takes more of the screen than this; beyond it, it scrolls.
constexpr qreal kMaxHeightRatio = 0.92;

QString translated(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }

// The body of the sheet: each button pops the sheet with its action's id.
class OfferDetailMoreActionsSheet : public QWidget {
public:
    // Only the buttons with a loading state use the flags: isEditingPricing for price editing,
    // isDeleting for deletion. The other buttons look the same whatever the flags say.
    OfferDetailMoreActionsSheet(const QList<OfferDetailActionId> &actions, bool isDeleting, bool isEditingPricing)
    {
        setObjectName(QStringLiteral("offerDetailMoreActionsSheet"));
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        QLabel *title = makeVyrelLabel(
            translated("more_actions_title"),
            theme.typography.step(4).withSize(17).withWeight(600).withColor(theme.colors.foreground));
        title->setObjectName(QStringLiteral("moreActionsTitle"));
        title->setWordWrap(true);
        column->addWidget(title);
        column->addSpacing(4);
        for (OfferDetailActionId action : actions) {
            // An id without a button here gives null and is skipped, so the caller's list may hold
            // such ids without leaving a gap in the column.
            if (QWidget *button = buttonFor(action, isDeleting, isEditingPricing))
                column->addWidget(button);
        }
        column->addSpacing(4);
        auto *cancel = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this); }, translated("cancel"),
                                              std::nullopt, false, true, 44);
        cancel->setObjectName(QStringLiteral("moreActionsCancel"));
        column->addWidget(cancel);
    }

private:
    std::function<void()> choose(OfferDetailActionId action)
    {
        // The id travels as a typed QVariant, and showOfferDetailMoreActionsSheet accepts exactly
        // this type. A change of the type here has to be made there too, or the choice is taken
        // for a dismissal.
        return [this, action] { AppNavigator::popRouteOf(this, QVariant::fromValue(action)); };
    }

    // Builds the button for one action, or gives null for an id that has none. The button is made
    // without a parent; adding it to the column's layout makes the sheet its parent and owner.
    QWidget *buttonFor(OfferDetailActionId action, bool isDeleting, bool isEditingPricing)
    {
        QWidget *button = nullptr;
        switch (action) {
        case OfferDetailActionId::recordAccess: {
            auto *b = new AppSecondaryButton(choose(action), translated("record_access_grant_action"),
                                             OfferDetailActionIcons::recordAccess(), false, true, 44);
            button = b;
            break;
        }
        case OfferDetailActionId::editPricing: {
            auto *b = new AppLoadingSecondaryButton(isEditingPricing, choose(action),
                                                    translated("offer_edit_pricing_action"),
                                                    OfferDetailActionIcons::editPricing());
            b->setExpanded(true);
            button = b;
            break;
        }
        case OfferDetailActionId::requestDiscount: {
            auto *b = new AppSecondaryButton(choose(action), translated("discount_request_create_action"),
                                             OfferDetailActionIcons::requestDiscount(), false, true, 44);
            button = b;
            break;
        }
        case OfferDetailActionId::deleteOffer: {
            auto *b = new AppLoadingDestructiveSecondaryButton(isDeleting, choose(action),
                                                               translated("offer_delete_action"),
                                                               OfferDetailActionIcons::deleteOffer());
            b->setExpanded(true);
            button = b;
            break;
        }
        default:
            // Shortcuts and the primary action never go into the sheet.
            return nullptr;
        }
        // The name carries the enum's number: an id with the value 3 becomes "moreAction_3".
        // Reordering the enum therefore renames the buttons for anything that finds them by name.
        button->setObjectName(QStringLiteral("moreAction_%1").arg(static_cast<int>(action)));
        return button;
    }
};

// Not a coroutine: the builder is made and handed over outside of any co_await expression.
QFuture<QVariant> openSheet(QWidget *context, const QList<OfferDetailActionId> &sheetActions, bool isDeleting,
                            bool isEditingPricing)
{
    // The builder captures the list and the flags by value, so it does not depend on how long the
    // referenced arguments live.
    return AppAdaptiveVyrelSheet::show(
        context, [sheetActions, isDeleting, isEditingPricing](QWidget *sheetContext) -> QWidget * {
            auto *body = new OfferDetailMoreActionsSheet(sheetActions, isDeleting, isEditingPricing);
            const QWidget *window = sheetContext ? sheetContext->window() : nullptr;
            AppShrinkWrappedSheetBodyOptions wrap;
            // Without a window, or before it has a height, maxHeight keeps its default. A window
            // 1000 high gives 1000 * 0.92 - 32 = 888.
            if (window && window->height() > 0)
                wrap.maxHeight = window->height() * kMaxHeightRatio - 32;
            wrap.scrollObjectName = QStringLiteral("moreActionsScroll");
            wrap.topAligned = AppAdaptiveVyrelSheet::isSideSheet(sheetContext);
            return appShrinkWrappedSheetBody(body, wrap);
        });
}

// Calling an empty std::function throws std::bad_function_call, so a callback the caller left
// unset turns the choice into a plain close of the sheet.
void run(const std::function<void()> &callback)
{
    if (callback)
        callback();
}

} // namespace

// The list and the callbacks are taken by value because the coroutine outlives the call: the
// callbacks must still be in its frame when the sheet closes. `context` is a bare pointer and is
// used only before the wait.
QCoro::Task<void> showOfferDetailMoreActionsSheet(QList<OfferDetailActionId> sheetActions, QWidget *context,
                                                  bool isDeleting, bool isEditingPricing,
                                                  OfferDetailMoreActionsCallbacks callbacks)
{
    QFuture<QVariant> closed = openSheet(context, sheetActions, isDeleting, isEditingPricing);
    const QVariant chosen = co_await closed;
    // A close without a choice ends here. The type has to be compared, because value() on an empty
    // variant returns an id with the value 0, which would be handled like a real choice.
    if (chosen.metaType() != QMetaType::fromType<OfferDetailActionId>())
        co_return;
    switch (chosen.value<OfferDetailActionId>()) {
    case OfferDetailActionId::recordAccess: run(callbacks.onRecordAccess); break;
    case OfferDetailActionId::editPricing: run(callbacks.onEditPricing); break;
    case OfferDetailActionId::requestDiscount: run(callbacks.onRequestDiscount); break;
    case OfferDetailActionId::deleteOffer: run(callbacks.onDelete); break;
    // The remaining ids get no button in buttonFor, so this sheet does not return them. A new
    // sheet action needs a case in both switches.
    default: break;
    }
}

} // namespace features::offers
