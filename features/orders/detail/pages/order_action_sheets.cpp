/*
 * Asks the user to confirm, explain or annotate an order action in a sheet and hands the answer
 * back asynchronously; nothing here changes an order. Plain yes or no questions all go through
 * showOrderActionConfirmSheet. Sheets with input build their own body, which pops its route with a
 * value on submit and without one on cancel. The waiting function tells the two apart by the type
 * held in the QVariant, so the type a body pops and the type tested after the wait must change
 * together.
 */
#include "features/features_namespace.h"
#include "features/orders/detail/pages/order_action_sheets.h"

#include "common/inputs/app_text_area.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_action_confirm_sheet.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_form_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "common/widgets/sheets/app_popup_aware_sheet.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"
#include "common/widgets/vyrel_item_group.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "features/orders/detail/order_hold_display.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QCoroFuture>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace features::orders {

namespace {

// A bottom sheet never takes more of the window than this; its content scrolls beyond it.
constexpr qreal kMaxSheetHeightRatio = 0.92;

// Gives a plain string in the language of the moment. Text that must follow a later language
// switch has to be looked up again, as SheetValidationLabel does.
QString translated(const QString &key) { return LabelTranslation::translate(key); }

// The label is made empty: its words come from the key handed to translateLabel, its colour from
// the scheme member handed to colorLabel.
QLabel *sheetTitle(const QString &key, const QString &objectName)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QLabel *title = makeVyrelLabel(QString(), theme.typography.step(4).withSize(17).withWeight(600));
    title->setObjectName(objectName);
    title->setWordWrap(true);
    VyrelThemeScope::colorLabel(title, &VyrelColorScheme::foreground);
    VyrelThemeScope::translateLabel(title, key);
    return title;
}

QLabel *sheetMessage(const QString &key, const QString &objectName)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QLabel *message = makeVyrelLabel(QString(), theme.typography.step(4).withSize(13).withWeight(400));
    message->setObjectName(objectName);
    message->setWordWrap(true);
    VyrelThemeScope::colorLabel(message, &VyrelColorScheme::mutedForeground);
    VyrelThemeScope::translateLabel(message, key);
    return message;
}

// The message under an input that keeps its sheet open; any edit of the input removes it.
class SheetValidationLabel : public QLabel {
public:
    explicit SheetValidationLabel(const QString &objectName)
    {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        setFont(theme.typography.step(4).withSize(12).withWeight(500).font());
        setObjectName(objectName);
        setWordWrap(true);
        setContentsMargins(0, 6, 0, 0);
        VyrelThemeScope::colorLabel(this, &VyrelColorScheme::error);
        // The key is kept rather than the finished text, so that a message already on screen can
        // be looked up again when the language changes.
        VyrelThemeScope::followLanguage(this, [this] { setText(key_.isEmpty() ? QString() : translated(key_)); });
        // Hidden from the start, so the layout gives it no room until a key is set.
        hide();
    }

    // An empty key both clears and hides the message; the sheets use that when their text is
    // edited.
    void setKey(const QString &key)
    {
        key_ = key;
        setText(key.isEmpty() ? QString() : translated(key));
        setVisible(!key.isEmpty());
    }
    const QString &key() const { return key_; }

private:
    QString key_;
};

// A bottom sheet's content scrolls past 92 % of the window; a side sheet's scrolls freely.
QWidget *wrapForSheet(QWidget *body, QWidget *sheetContext, bool side, const QString &scrollName)
{
    AppShrinkWrappedSheetBodyOptions wrap;
    const QWidget *window = sheetContext ? sheetContext->window() : nullptr;
    // Only a bottom sheet in a window of known height gets a limit: a height of 1000 gives 1000 *
    // 0.92 - 32 = 888. Without the height check a window of height 0 would give -32. The limit is
    // worked out once, when the sheet is built.
    if (!side && window && window->height() > 0)
        wrap.maxHeight = window->height() * kMaxSheetHeightRatio - 32;
    wrap.scrollObjectName = scrollName;
    wrap.topAligned = side;
    return appShrinkWrappedSheetBody(body, wrap);
}

// ---- rejection ----------------------------------------------------------------------------------

// The texts of one rejection sheet: the order's own, or a revision request's.
struct RejectSheetKeys {
    // These members hold translation keys, not finished words; the sheet body looks them up while
    // it is being built.
    QString title;
    QString message;
    QString reasonLabel;
    QString submit;
};

RejectSheetKeys orderRejectKeys()
{
    return {QStringLiteral("order_reject_title"), QStringLiteral("order_reject_confirm"),
            QStringLiteral("order_reject_reason_label"), QStringLiteral("order_reject_action")};
}

// The form for a rejection that must have a reason. Submitting pops the route with the trimmed
// reason as a QString; the cancel button and Escape pop it without a value, which showRejectSheet
// turns into an empty optional.
class OrderRejectConfirmSheetBody : public QWidget {
public:
    explicit OrderRejectConfirmSheetBody(const RejectSheetKeys &keys)
    {
        setObjectName(QStringLiteral("orderRejectSheet"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(sheetTitle(keys.title, QStringLiteral("orderRejectTitle")));
        column->addSpacing(6);
        column->addWidget(sheetMessage(keys.message, QStringLiteral("orderRejectMessage")));
        column->addSpacing(16);
        reason_ = new AppTextArea(AppTextArea::Options{
            .label = translated(keys.reasonLabel),
            .hint = translated(QStringLiteral("order_reject_reason_hint")),
            .capitalization = AppTextCapitalization::sentences,
            .maxLength = kOrderSheetTextMaxLength,
            .minLines = 4,
        });
        reason_->setObjectName(QStringLiteral("orderRejectReasonField"));
        // The label is created a few lines further down. The lambda reads validation_ only when
        // the text changes, so the field must not be given any text before that.
        connect(reason_, &AppTextArea::textChanged, this, [this] { validation_->setKey(QString()); });
        column->addWidget(reason_);
        validation_ = new SheetValidationLabel(QStringLiteral("orderRejectValidation"));
        column->addWidget(validation_);
        column->addSpacing(20);
        auto *reject = new AppDestructiveSecondaryButton([this] { submit(); }, translated(keys.submit),
                                                         OrderDetailActionIcons::reject());
        reject->setObjectName(QStringLiteral("orderRejectSubmitButton"));
        reject->setExpanded(true);
        column->addWidget(reject);
        column->addSpacing(8);
        auto *cancel = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this); },
                                              translated(QStringLiteral("cancel")), std::nullopt, false, true, 44);
        cancel->setObjectName(QStringLiteral("orderRejectCancelButton"));
        column->addWidget(cancel);
        // Escape belongs to this body alone: it closes the sheet with no answer, also while the
        // reason has the focus.
        reason_->editor()->installEventFilter(this);
        // Strong focus lets the body itself take the keyboard by tab or click, so Escape reaches
        // keyPressEvent when the reason is not being edited.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // The editor would get its key presses before this body does, so they are caught here first.
    // Returning true ends the event: the editor does not handle Escape too, and it cannot climb on
    // to keyPressEvent and pop a second time.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            AppNavigator::popRouteOf(this);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // Handles Escape when the body has the focus or a focused child has ignored the key. It
    // returns without calling the base class, which would ignore the event and let it rise to the
    // parent widget.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            AppNavigator::popRouteOf(this);
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    void submit()
    {
        // Trimming comes before the test, so a reason of blanks alone counts as missing and keeps
        // the sheet open with a message, while "  too late " is returned as "too late".
        const QString reason = reason_->text().trimmed();
        if (reason.isEmpty()) {
            validation_->setKey(QStringLiteral("order_reject_reason_required"));
            return;
        }
        AppNavigator::popRouteOf(this, reason);
    }

    AppTextArea *reason_;
    SheetValidationLabel *validation_;
};

// ---- hold ---------------------------------------------------------------------------------------

// One reason of the hold list: its label, and a check mark with semi-bold text when chosen.
class OrderHoldReasonRow : public QAbstractButton {
public:
    OrderHoldReasonRow(OrderHoldReason reason, std::function<void(OrderHoldReason)> onChosen)
        : reason_(reason)
    {
        // The name is built from the stored value and not from the label, so it stays the same in
        // every language.
        setObjectName(QStringLiteral("orderHoldReason_") + OrderHoldReasonStorage::storageValue(reason));
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A click only reports the reason. The row does not mark itself; the sheet's choose() does
        // that for the whole list.
        connect(this, &QAbstractButton::clicked, this, [this, onChosen] { onChosen(reason_); });
        // The label is looked up on each paint, so a language change needs no more than a repaint.
        VyrelThemeScope::followLanguage(this, [this] { update(); });
    }

    OrderHoldReason reason() const { return reason_; }
    void setChosen(bool chosen)
    {
        chosen_ = chosen;
        update();
    }
    bool isChosen() const { return chosen_; }
    // With the fixed vertical policy the 44 sets the row's height, while the 240 is only a
    // preferred width that the row may outgrow.
    QSize sizeHint() const override { return QSize(240, 44); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The same font is used for drawing and for measuring the elided text below; measuring
        // with the regular weight would let a chosen, bolder label run past its space.
        const QFont font = theme.typography.step(4).withSize(15).withWeight(chosen_ ? 600 : 400).font();
        painter.setFont(font);
        painter.setPen(theme.colors.foreground);
        // Space for the check mark is kept free whether or not the row is chosen, so the text area
        // does not change with the choice. In a row 300 wide and 44 high the text runs from 16 to
        // 256, and the mark's box from 260 to 288, starting 8 from the top.
        const QRect text = rect().adjusted(16, 0, -44, 0);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         QFontMetrics(font).elidedText(OrderHoldDisplay::reasonLabel(reason_), Qt::ElideRight, text.width()));
        if (chosen_)
            AppDuziva::paint(painter, QRectF(width() - 40, (height() - 28) / 2.0, 28, 28),
                             KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::check), 20, theme.colors.primary);
    }

private:
    OrderHoldReason reason_;
    bool chosen_ = false;
};

// The form for putting an order on hold: one reason from a list, plus notes that are required only
// for the reason `other`. The rows know nothing of each other; choose() keeps the marks and
// reason_ in step. Submitting pops an OrderHoldInput, cancelling pops no value.
class OrderHoldSheetBody : public QWidget {
public:
    OrderHoldSheetBody()
    {
        setObjectName(QStringLiteral("orderHoldSheet"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(sheetTitle(QStringLiteral("order_hold_title"), QStringLiteral("orderHoldTitle")));
        column->addSpacing(6);
        column->addWidget(sheetMessage(QStringLiteral("order_hold_confirm"), QStringLiteral("orderHoldMessage")));
        column->addSpacing(16);
        column->addWidget(sheetMessage(QStringLiteral("order_hold_reason_label"), QStringLiteral("orderHoldReasonCaption")));
        column->addSpacing(6);
        auto *group = new VyrelItemGroup;
        group->setObjectName(QStringLiteral("orderHoldReasons"));
        // The list follows OrderHoldReasonStorage::values(), so both the reasons on offer and
        // their order are settled there.
        for (OrderHoldReason reason : OrderHoldReasonStorage::values()) {
            auto *row = new OrderHoldReasonRow(reason, [this](OrderHoldReason chosen) { choose(chosen); });
            // Kept as well as being added to the group, because choose() has to reach each row to
            // move the mark.
            rows_ << row;
            group->addRow(row);
        }
        column->addWidget(group);
        column->addSpacing(16);
        notes_ = new AppTextArea(AppTextArea::Options{
            .label = translated(QStringLiteral("order_hold_notes_label")),
            .hint = translated(QStringLiteral("order_hold_notes_hint")),
            .capitalization = AppTextCapitalization::sentences,
            .maxLength = kOrderSheetTextMaxLength,
            .maxLines = 4,
            .minLines = 3,
        });
        notes_->setObjectName(QStringLiteral("orderHoldNotesField"));
        // As in the rejection sheet, validation_ is set only below, so the notes must stay
        // untouched until then.
        connect(notes_, &AppTextArea::textChanged, this, [this] { validation_->setKey(QString()); });
        column->addWidget(notes_);
        validation_ = new SheetValidationLabel(QStringLiteral("orderHoldValidation"));
        column->addWidget(validation_);
        column->addSpacing(20);
        auto *hold = new AppDestructiveSecondaryButton([this] { submit(); }, translated(QStringLiteral("order_hold_action")),
                                                       OrderDetailActionIcons::hold());
        hold->setObjectName(QStringLiteral("orderHoldSubmitButton"));
        hold->setExpanded(true);
        column->addWidget(hold);
        column->addSpacing(8);
        auto *cancel = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this); },
                                              translated(QStringLiteral("cancel")), std::nullopt, false, true, 44);
        cancel->setObjectName(QStringLiteral("orderHoldCancelButton"));
        column->addWidget(cancel);
        // reason_ already starts with this value, but no row shows it until choose() has run. The
        // call has to come after the loop that fills rows_, or nothing would be marked.
        choose(OrderHoldReason::assemblySiteNotReady);
    }

private:
    void choose(OrderHoldReason reason)
    {
        // The message about missing notes stays until the notes change or the sheet closes.
        reason_ = reason;
        // Going over the whole list unmarks the former choice without having to remember which row
        // it was.
        for (OrderHoldReasonRow *row : rows_)
            row->setChosen(row->reason() == reason);
    }

    // Blank notes are refused only with the reason `other`, which says nothing by itself. With
    // assemblySiteNotReady and notes of "  " the answer is that reason and no notes; with `other`
    // the same notes leave the sheet open and show the message.
    void submit()
    {
        const QString notes = notes_->text().trimmed();
        if (reason_ == OrderHoldReason::other && notes.isEmpty()) {
            validation_->setKey(QStringLiteral("order_hold_notes_required"));
            return;
        }
        OrderHoldInput input{reason_, notes.isEmpty() ? std::nullopt : std::optional<QString>(notes)};
        // The struct itself goes into the QVariant, because showOrderHoldSheet accepts that type
        // and takes anything else for a cancel.
        AppNavigator::popRouteOf(this, QVariant::fromValue(input));
    }

    QList<OrderHoldReasonRow *> rows_;
    OrderHoldReason reason_ = OrderHoldReason::assemblySiteNotReady;
    AppTextArea *notes_;
    SheetValidationLabel *validation_;
};

// ---- completion notes ---------------------------------------------------------------------------

QWidget *completionNotesForm(const QString &stageLabel)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The stage's label is filled into the translated text here, once, so the prompt keeps the
    // language in which the sheet was opened.
    QLabel *prompt = makeVyrelLabel(translated(QStringLiteral("order_production_completion_notes_prompt"))
                                        .replace(QStringLiteral("{stage}"), stageLabel),
                                    theme.typography.step(4).withSize(14).withWeight(400));
    prompt->setObjectName(QStringLiteral("orderCompletionNotesPrompt"));
    prompt->setWordWrap(true);
    VyrelThemeScope::colorLabel(prompt, &VyrelColorScheme::mutedForeground);
    column->addWidget(prompt);
    auto *notes = new AppTextArea(AppTextArea::Options{
        .label = translated(QStringLiteral("order_production_completion_notes_label")),
        .hint = translated(QStringLiteral("order_production_completion_notes_hint")),
        .capitalization = AppTextCapitalization::sentences,
        .maxLength = kOrderSheetTextMaxLength,
        .minLines = 4,
    });
    notes->setObjectName(QStringLiteral("orderCompletionNotesField"));
    column->addWidget(notes);

    // Both buttons start without a handler: the handlers need the frame in order to pop its route,
    // and the frame needs the buttons to be built. They are connected once the frame exists.
    auto *confirm = new AppPrimaryButton({}, translated(QStringLiteral("order_production_completion_notes_confirm")));
    confirm->setObjectName(QStringLiteral("orderCompletionNotesConfirm"));
    confirm->setExpanded(true);
    auto *cancel = new AppSecondaryButton({}, translated(QStringLiteral("cancel")), std::nullopt, false, true, 44);
    cancel->setObjectName(QStringLiteral("orderCompletionNotesCancel"));
    auto *frame = new AppFormSheetFrame(translated(QStringLiteral("order_production_completion_notes_title")), content,
                                        {confirm, cancel});
    frame->setObjectName(QStringLiteral("orderCompletionNotesSheet"));
    // Empty notes are an answer too: the stage is completed without them.
    confirm->setOnPressed([frame, notes] { AppNavigator::popRouteOf(frame, notes->text().trimmed()); });
    // Pops no value at all, which keeps a cancel distinct from a confirm with empty notes, where
    // an empty QString is popped.
    cancel->setOnPressed([frame] { AppNavigator::popRouteOf(frame); });
    return frame;
}

} // namespace

QFuture<bool> showOrderActionConfirmSheet(QWidget *context, const AppIconData &icon, const QString &titleKey,
                                          const QString &confirmLabelKey, const QString &messageKey,
                                          const std::optional<QString> &messageText, bool destructive)
{
    // The confirm label comes before the title here, the reverse of this function's own
    // parameters. Both are strings, so the compiler would not notice if they were swapped.
    return showAppActionConfirmSheet(context, icon, confirmLabelKey, titleKey, messageKey, messageText, destructive);
}

QFuture<bool> showOrderApproveConfirmSheet(QWidget *context)
{
    // Passes false for destructive, as reactivating an order and clearing a hold do.
    return showOrderActionConfirmSheet(context, OrderDetailActionIcons::approve(), QStringLiteral("order_approve_title"),
                                       QStringLiteral("order_approve_action"), QStringLiteral("order_approve_confirm"),
                                       std::nullopt, false);
}

QFuture<bool> showOrderCancelConfirmSheet(QWidget *context)
{
    // The last two arguments are left out, so destructive keeps its default of true.
    return showOrderActionConfirmSheet(context, OrderDetailActionIcons::cancel(), QStringLiteral("order_cancel_title"),
                                       QStringLiteral("order_cancel_action"), QStringLiteral("order_cancel_confirm"));
}

QFuture<bool> showOrderReactivateConfirmSheet(QWidget *context)
{
    return showOrderActionConfirmSheet(context, OrderDetailActionIcons::reactivate(),
                                       QStringLiteral("order_reactivate_title"), QStringLiteral("order_reactivate_action"),
                                       QStringLiteral("order_reactivate_confirm"), std::nullopt, false);
}

QFuture<bool> showOrderHoldClearConfirmSheet(QWidget *context)
{
    return showOrderActionConfirmSheet(context, OrderDetailActionIcons::clearHold(),
                                       QStringLiteral("order_hold_clear_title"), QStringLiteral("order_hold_clear_action"),
                                       QStringLiteral("order_hold_clear_confirm"), std::nullopt, false);
}

QFuture<bool> showOrderRevertStageConfirmSheet(QWidget *context, const QString &stageLabel)
{
    // A bare key cannot carry the stage's name, so the placeholder is filled here and the finished
    // sentence is passed as messageText next to its key.
    const QString message =
        translated(QStringLiteral("order_revert_stage_confirm")).replace(QStringLiteral("{stage}"), stageLabel);
    return showOrderActionConfirmSheet(context, OrderDetailActionIcons::revert(), QStringLiteral("order_revert_stage_title"),
                                       QStringLiteral("order_revert_last_stage_action"),
                                       QStringLiteral("order_revert_stage_confirm"), message);
}

QFuture<bool> showOrderClearAssemblyDateConfirmSheet(QWidget *context)
{
    // Shares its glyph with deleting an order, so a change to that icon shows here too.
    return showOrderActionConfirmSheet(context, OrderDetailActionIcons::deleteOrder(),
                                       QStringLiteral("order_clear_assembly_date_title"),
                                       QStringLiteral("order_clear_assembly_date_action"),
                                       QStringLiteral("order_clear_assembly_date_confirm"));
}

QCoro::Task<bool> showOrderDeleteConfirmSheet(QWidget *context, std::function<bool()> stillOpen)
{
    // The context may be destroyed while the first sheet is open; the guard then turns null, where
    // the plain pointer would dangle.
    const QPointer<QWidget> guard(context);
    QFuture<bool> first = showOrderActionConfirmSheet(context, OrderDetailActionIcons::deleteOrder(),
                                                      QStringLiteral("order_delete_title"),
                                                      QStringLiteral("order_delete_action"),
                                                      QStringLiteral("order_delete_confirm"));
    const bool confirmed = co_await first;
    // A context that is gone, or a stillOpen that says no, ends in the same false as a refusal.
    // The guard is tested before stillOpen is called, and a caller that gave no stillOpen passes
    // that part.
    if (!confirmed || !guard || (stillOpen && !stillOpen()))
        co_return false;
    QFuture<bool> second = showOrderActionConfirmSheet(guard.data(), OrderDetailActionIcons::deleteOrder(),
                                                       QStringLiteral("order_delete_second_title"),
                                                       QStringLiteral("order_delete_second_action"),
                                                       QStringLiteral("order_delete_second_confirm"));
    // Neither the guard nor stillOpen is asked again after this wait, so true means that the user
    // agreed twice, not that the context still exists.
    const bool confirmedAgain = co_await second;
    co_return confirmedAgain;
}

namespace {

// The keys are taken by value because the coroutine outlives the call that started it; a reference
// to a caller's temporary could dangle after the wait.
QCoro::Task<std::optional<QString>> showRejectSheet(QWidget *context, RejectSheetKeys keys)
{
    // Decided from the caller's context before the sheet opens, since the builder may be given no
    // sheet context to ask.
    const bool side = AppAdaptiveVyrelSheet::isSideSheet(context);
    QFuture<QVariant> closed = showAppPopupAwareSheet(context, [side, keys](QWidget *sheetContext) -> QWidget * {
        auto *body = new OrderRejectConfirmSheetBody(keys);
        body->setAutoFillBackground(false);
        // Inside a popup the builder gets no sheet context: the body goes into a dialog alone.
        if (!sheetContext)
            return appPaddedSheetBody(body, false, false);
        return wrapForSheet(body, sheetContext, side, QStringLiteral("orderRejectScroll"));
    });
    const QVariant result = co_await closed;
    // The type is tested before converting: toString() on a QVariant without a value gives an
    // empty string, which would look like an answer. The body never pops an empty reason, so a
    // returned one always has text.
    if (result.metaType() != QMetaType::fromType<QString>())
        co_return std::nullopt;
    co_return result.toString();
}

} // namespace

QCoro::Task<std::optional<QString>> showOrderRejectConfirmSheet(QWidget *context)
{
    QCoro::Task<std::optional<QString>> asking = showRejectSheet(context, orderRejectKeys());
    std::optional<QString> reason = co_await std::move(asking);
    co_return reason;
}

QCoro::Task<std::optional<QString>> showOrderRevisionRejectConfirmSheet(QWidget *context)
{
    // Only the words differ from the rejection of an order. The body, its rules and its object
    // names are the same, so those names do not tell the two sheets apart.
    QCoro::Task<std::optional<QString>> asking =
        showRejectSheet(context, {QStringLiteral("order_revision_reject_title"), QStringLiteral("order_revision_reject_confirm"),
                                  QStringLiteral("order_revision_reject_reason_label"), QStringLiteral("order_revision_reject")});
    std::optional<QString> reason = co_await std::move(asking);
    co_return reason;
}

QFuture<bool> showOrderRevisionCancelConfirmSheet(QWidget *context, bool isGrouped, OrderRevisionStatus status)
{
    // Any status other than approved gets the pending wording.
    const bool approved = status == OrderRevisionStatus::approved;
    // Despite its name this is a translation key, and it is passed on as messageKey. An approved
    // revision in a group gives order_revision_cancel_confirm_approved_group; a single one that is
    // not approved gives order_revision_cancel_confirm_pending.
    const QString message = approved
        ? (isGrouped ? QStringLiteral("order_revision_cancel_confirm_approved_group")
                     : QStringLiteral("order_revision_cancel_confirm_approved"))
        : (isGrouped ? QStringLiteral("order_revision_cancel_confirm_pending_group")
                     : QStringLiteral("order_revision_cancel_confirm_pending"));
    return showOrderActionConfirmSheet(context, OrderDetailActionIcons::cancel(), QStringLiteral("order_revision_cancel_title"),
                                       QStringLiteral("order_revision_cancel"), message);
}

QCoro::Task<std::optional<OrderHoldInput>> showOrderHoldSheet(QWidget *context)
{
    QFuture<QVariant> closed = AppAdaptiveVyrelSheet::show(context, [](QWidget *sheetContext) -> QWidget * {
        auto *body = new OrderHoldSheetBody;
        body->setAutoFillBackground(false);
        // Here the side or bottom form is read from the sheet's own context inside the builder,
        // unlike the rejection sheet, which settles it beforehand.
        return wrapForSheet(body, sheetContext, AppAdaptiveVyrelSheet::isSideSheet(sheetContext),
                            QStringLiteral("orderHoldScroll"));
    });
    const QVariant result = co_await closed;
    // Closing without a submit leaves some other type or none; value() would turn that into a
    // default OrderHoldInput, which reads as a real choice of assemblySiteNotReady.
    if (result.metaType() != QMetaType::fromType<OrderHoldInput>())
        co_return std::nullopt;
    co_return result.value<OrderHoldInput>();
}

QCoro::Task<std::optional<QString>> showOrderProductionCompletionNotesSheet(QWidget *context, QString stageLabel)
{
    // The label is copied into the builder, so the builder does not depend on the caller's string.
    // The height ratio goes straight to the form sheet, without the deduction of 32 made in
    // wrapForSheet.
    QFuture<QVariant> closed = AppFormSheet::show(
        context, [stageLabel](QWidget *) -> QWidget * { return completionNotesForm(stageLabel); }, kMaxSheetHeightRatio);
    const QVariant result = co_await closed;
    // Confirming with nothing typed yields an optional that holds an empty string, while
    // cancelling yields no value. A caller has to test whether there is a value, not whether the
    // text is empty.
    if (result.metaType() != QMetaType::fromType<QString>())
        co_return std::nullopt;
    co_return result.toString();
}

} // namespace features::orders
