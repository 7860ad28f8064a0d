/*
 * Shows a sheet in which a requester picks a manager, writes a reason and submits a discount
 * request. The body opens in a loading state, reads the users once, and then shows either the form
 * or a note that no manager is eligible. Handlers change the two flags, the manager list or the
 * selection and then call refresh(), which derives what is visible and enabled from them. The
 * stored request travels back as the value of the popped route, which the opening function
 * unpacks.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/discount_request/discount_request_create_sheet.h"

#include "common/inputs/app_enum_picker_option_item.h"
#include "common/inputs/app_text_area.h"
#include "common/widgets/app_circular_progress.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"
#include "common/widgets/vyrel_item_group.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/auth/repositories/user_repository.h"
#include "features/offers/controllers/discount_request_controller.h"
#include "features/offers/services/discount_request_manager_picker_service.h"
#include "features/offers/utils/discount_request_reason_validation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QVBoxLayout>

namespace features::offers {

namespace {

constexpr char32_t kSendGlyph = 0xE163;
constexpr int kProgressSize = 20;
constexpr qreal kUnboundedMaxHeight = 560;

// The create sheet's content. It reads the tenant's users once when it opens, offers the
// eligible managers with the first one chosen, and stores the request on submit; the sheet
// closes with the stored request.
class DiscountRequestCreateSheetBody : public QWidget {
public:
    // Creates the spinner, the note and the form up front, so that later changes only toggle their
    // visibility. The widget members have no initial value, so refresh() must not run before all
    // those it touches exist.
    DiscountRequestCreateSheetBody(Offer offer, auth::AppUser requester, bool fromExistingOfferDetail)
        : offer_(std::move(offer))
        , requester_(std::move(requester))
        , fromExistingOfferDetail_(fromExistingOfferDetail)
    {
        setObjectName(QStringLiteral("discountRequestCreateSheet"));
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QLabel *title = makeVyrelLabel(QString(), theme.typography.step(4).withSize(17).withWeight(600));
        title->setObjectName(QStringLiteral("discountRequestCreateTitle"));
        title->setWordWrap(true);
        VyrelThemeScope::colorLabel(title, &VyrelColorScheme::foreground);
        VyrelThemeScope::translateLabel(title, QStringLiteral("discount_request_create_title"));
        column->addWidget(title);
        column->addSpacing(12);

        progress_ = new AppCircularProgress(kProgressSize, theme.colors.primary);
        progress_->setObjectName(QStringLiteral("discountRequestManagersLoading"));
        column->addWidget(progress_, 0, Qt::AlignHCenter);

        noManager_ = makeVyrelLabel(QString(), theme.typography.step(4).withSize(13).withWeight(400));
        noManager_->setObjectName(QStringLiteral("discountRequestNoManager"));
        noManager_->setWordWrap(true);
        VyrelThemeScope::colorLabel(noManager_, &VyrelColorScheme::mutedForeground);
        VyrelThemeScope::translateLabel(noManager_, QStringLiteral("discount_request_no_manager"));
        column->addWidget(noManager_);

        form_ = new QWidget;
        form_->setObjectName(QStringLiteral("discountRequestCreateForm"));
        auto *formColumn = new QVBoxLayout(form_);
        formColumn->setContentsMargins(0, 0, 0, 0);
        formColumn->setSpacing(0);
        QLabel *hint = makeVyrelLabel(QString(), theme.typography.step(4).withSize(13).withWeight(400));
        hint->setObjectName(QStringLiteral("discountRequestCreateHint"));
        hint->setWordWrap(true);
        VyrelThemeScope::colorLabel(hint, &VyrelColorScheme::mutedForeground);
        VyrelThemeScope::translateLabel(hint, QStringLiteral("discount_request_create_hint"));
        formColumn->addWidget(hint);
        formColumn->addSpacing(16);
        QLabel *managerLabel = makeVyrelLabel(QString(), theme.typography.step(4).withSize(13).withWeight(600));
        managerLabel->setObjectName(QStringLiteral("discountRequestManagerLabel"));
        VyrelThemeScope::colorLabel(managerLabel, &VyrelColorScheme::foreground);
        VyrelThemeScope::translateLabel(managerLabel, QStringLiteral("discount_request_manager_label"));
        formColumn->addWidget(managerLabel);
        formColumn->addSpacing(8);
        managerGroup_ = new VyrelItemGroup;
        managerGroup_->setObjectName(QStringLiteral("discountRequestManagerOptions"));
        formColumn->addWidget(managerGroup_);
        formColumn->addSpacing(16);
        reason_ = new AppTextArea(AppTextArea::Options{
            .label = LabelTranslation::translate(QStringLiteral("discount_request_reason_label")),
            .hint = LabelTranslation::translate(QStringLiteral("discount_request_reason_hint")),
            .capitalization = AppTextCapitalization::sentences,
            .maxLength = DiscountRequestReasonValidation::kMaxLength,
            .maxLines = 4,
            .minLines = 3,
        });
        reason_->setObjectName(QStringLiteral("discountRequestReasonField"));
        // Each edit checks the reason again, so the submit button follows its validity while the
        // user types.
        connect(reason_, &AppTextArea::textChanged, this, [this] { refresh(); });
        formColumn->addWidget(reason_);
        column->addWidget(form_);
        column->addSpacing(20);

        // The callback cannot await, so submit() runs detached and has to deal with a failed store
        // itself.
        submitButton_ = new AppLoadingPrimaryButton(
            false, [this] { core::DetachedTask::start(submit()); },
            LabelTranslation::translate(QStringLiteral("discount_request_submit_action")),
            AppIconData::duziva(kSendGlyph));
        submitButton_->setObjectName(QStringLiteral("discountRequestSubmitButton"));
        submitButton_->setExpanded(true);
        column->addWidget(submitButton_);
        column->addSpacing(8);
        cancelButton_ = new AppSecondaryButton([this] { cancel(); },
                                               LabelTranslation::translate(QStringLiteral("cancel")),
                                               std::nullopt, false, true, 44);
        cancelButton_->setObjectName(QStringLiteral("discountRequestCancelButton"));
        column->addWidget(cancelButton_);

        // The first refresh shows the spinner, hides the note and the form and disables
        // submitting. It comes before the load, which then starts from a consistent sheet.
        refresh();
        core::DetachedTask::start(loadManagers());
    }

    bool canSubmit() const
    {
        // Used both to enable the button and as the guard in submit(), which dereferences
        // selected_ and relies on this check for it.
        return !loading_ && !submitting_ && selected_.has_value()
            && DiscountRequestReasonValidation::isValid(reason_->text());
    }

private:
    // A failed read leaves the sheet loading: "cancel" still closes it.
    QCoro::Task<void> loadManagers()
    {
        const auth::AppUser requester = requester_;
        // The sheet can be closed while the users are being read, so the wait is bound to this
        // widget. A failed read arrives in `error` instead of as an exception.
        core::Caught<QList<auth::AppUser>> users =
            co_await core::whileAlive(this, core::caught(core::AppRepositoryRegistry::userRepository().getUsers()));
        if (users.error)
            co_return;
        managers_ = DiscountRequestManagerPickerService::eligibleManagers(requester, *users.value);
        // With two eligible managers the first is preselected and only a valid reason is still
        // needed; with none, selected_ stays empty and submitting remains impossible.
        if (!managers_.isEmpty())
            selected_ = managers_.first();
        // Has to be cleared before refresh(), which would otherwise keep the spinner up and the
        // form hidden.
        loading_ = false;
        rebuildManagers();
        refresh();
    }

    // Builds the rows anew from managers_ instead of updating them, because each item receives its
    // selected mark when it is constructed. Call it after every change of selected_, or the mark
    // stays on the old row.
    void rebuildManagers()
    {
        // The old rows go at the next turn of the event loop; hidden now, they never show twice.
        for (QWidget *row : managerGroup_->rows())
            row->hide();
        managerGroup_->clearRows();
        for (const auth::AppUser &manager : managers_) {
            const QString id = manager.id();
            auto *item = new AppEnumPickerOptionItem(manager.name(), manager.email(),
                                                     selected_ && selected_->id() == id, [this, id] { select(id); });
            item->setObjectName(QStringLiteral("discountRequestManagerOption_") + id);
            managerGroup_->addRow(item);
        }
    }

    // `id` refers to the string held by the tapped row's own callback. It is read only before
    // rebuildManagers() discards that row, and must not be used after it.
    void select(const QString &id)
    {
        // The choice is frozen during a submit, since the request is already being stored for the
        // manager chosen before.
        if (submitting_)
            return;
        // An id that matches no manager leaves the earlier selection in place.
        for (const auth::AppUser &manager : managers_) {
            if (manager.id() == id)
                selected_ = manager;
        }
        rebuildManagers();
        refresh();
    }

    void refresh()
    {
        // Exactly one of spinner, note and form is visible: the spinner while loading, then the
        // note for an empty list or the form for one manager or more.
        progress_->setVisible(loading_);
        noManager_->setVisible(!loading_ && managers_.isEmpty());
        form_->setVisible(!loading_ && !managers_.isEmpty());
        reason_->setEnabled(!submitting_);
        // A sheet dismissed mid-submit would store the request and tell its caller nothing.
        setProperty(AppPageRoute::kHoldsBackNavigationProperty, submitting_);
        submitButton_->setLoadingState(submitting_);
        // While submitting the button stays lit for its spinner; the loading state takes its action.
        submitButton_->setEnabled(canSubmit() || submitting_);
    }

    void cancel()
    {
        // Ignored during a submit, for the same reason that back navigation is held then.
        // Otherwise the route is popped without a request, which the opening function reports as
        // none.
        if (submitting_)
            return;
        AppNavigator::popRouteOf(this);
    }

    // Stores the request and closes the sheet with it. On failure the sheet stays open with the
    // chosen manager and the typed reason kept, so the user can try again.
    QCoro::Task<void> submit()
    {
        if (!canSubmit())
            co_return;
        // Set before the wait begins: a second tap then fails canSubmit() and cannot store the
        // request twice.
        submitting_ = true;
        refresh();
        QCoro::Task<DiscountRequest> create = DiscountRequestController::createRequest(
            *selected_, offer_, reason_->text(), fromExistingOfferDetail_, requester_);
        core::Caught<DiscountRequest> created = co_await core::whileAlive(this, core::caught(std::move(create)));
        if (created.value) {
            submitting_ = false;
            // The property is still true from the refresh() above, so it is lowered before the
            // pop; otherwise the route would still be marked as holding back navigation when it is
            // asked to close.
            setProperty(AppPageRoute::kHoldsBackNavigationProperty, false);
            AppNavigator::popRouteOf(this, QVariant::fromValue(*created.value));
            co_return;
        }
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("discount_request_create_failed")),
                          AppSnackBarType::alert);
        // The flag has to fall before refresh(), which then unlocks the reason field, releases
        // back navigation and ends the button's loading state.
        submitting_ = false;
        refresh();
    }

    Offer offer_;
    auth::AppUser requester_;
    bool fromExistingOfferDetail_;
    QList<auth::AppUser> managers_;
    // Empty until a load finds an eligible manager. It is a copy of the list entry, not a
    // reference into managers_.
    std::optional<auth::AppUser> selected_;
    // True from the start, so the sheet opens loading; only a successful read clears it.
    bool loading_ = true;
    bool submitting_ = false;
    // The widgets below belong to the Qt widget tree through their layouts; these pointers do not
    // own them.
    AppCircularProgress *progress_;
    QLabel *noManager_;
    QWidget *form_;
    VyrelItemGroup *managerGroup_;
    AppTextArea *reason_;
    AppLoadingPrimaryButton *submitButton_;
    AppSecondaryButton *cancelButton_;
};

} // namespace

QCoro::Task<std::optional<DiscountRequest>> showDiscountRequestCreateSheet(QWidget *context, Offer offer,
                                                                           auth::AppUser requester,
                                                                           bool fromExistingOfferDetail)
{
    const bool side = AppAdaptiveVyrelSheet::isSideSheet(context);
    // The builder may run after this call has returned, so it holds the offer and the requester by
    // value. They are const inside the lambda, so each run copies them into a new body.
    QFuture<QVariant> closed = AppAdaptiveVyrelSheet::show(
        context, [side, offer = std::move(offer), requester = std::move(requester),
                  fromExistingOfferDetail](QWidget *sheetContext) -> QWidget * {
            auto *body = new DiscountRequestCreateSheetBody(offer, requester, fromExistingOfferDetail);
            return appShrinkWrappedSheetBody(
                body, appAdaptiveSheetBodyOptions(sheetContext, side, kUnboundedMaxHeight, QStringLiteral("discountRequestCreateScroll")));
        });
    const QVariant result = co_await closed;
    // A sheet closed without a request gives a variant of another type or an invalid one. Without
    // this check, value() would turn that into a default-constructed request instead of none.
    if (result.metaType() != QMetaType::fromType<DiscountRequest>())
        co_return std::nullopt;
    co_return result.value<DiscountRequest>();
}

} // namespace features::offers
