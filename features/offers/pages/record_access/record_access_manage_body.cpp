/*
 * Builds the widgets of the access list once, then redraws them from the session. A refresh reads
 * the loading and saving flags, turns the creator and granted users into entries, and decides
 * which parts are visible and which buttons respond. Presses leave through the Actions callbacks,
 * except adding, which asks the session to open the picker. Nothing here listens to the session's
 * signal, so the owner must call refresh() after each change.
 */
#include "features/offers/pages/record_access/record_access_manage_body.h"
#include "features/features_namespace.h"

#include "common/widgets/app_circular_progress.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/vyrel_item_group.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "features/offers/pages/record_access/record_access_sheet_session.h"
#include "features/offers/pages/record_access/record_access_user_row.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::offers {

namespace {

constexpr qreal kProgressSize = 28;
const QString kCreatorRole = QStringLiteral("record_access_creator_label");
const QString kGrantedRole = QStringLiteral("record_access_granted_label");

} // namespace

RecordAccessManageBody::RecordAccessManageBody(RecordAccessSheetSession *session, Actions actions, QWidget *parent)
    : QWidget(parent)
    , session_(session)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("recordAccessManageBody"));
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QLabel *title = makeVyrelLabel(QString(), theme.typography.step(4).withSize(17).withWeight(600));
    title->setObjectName(QStringLiteral("recordAccessTitle"));
    title->setWordWrap(true);
    VyrelThemeScope::translateLabel(title, QStringLiteral("record_access_sheet_title"));
    VyrelThemeScope::colorLabel(title, &VyrelColorScheme::foreground);
    column->addWidget(title);
    column->addSpacing(12);

    progress_ = new QWidget;
    progress_->setObjectName(QStringLiteral("recordAccessLoading"));
    auto *progressRow = new QHBoxLayout(progress_);
    progressRow->setContentsMargins(0, 16, 0, 16);
    auto *spinner = new AppCircularProgress(kProgressSize, theme.colors.primary);
    // The spinner was given the colour of the theme current at construction, so a theme change has
    // to hand it the new one.
    VyrelThemeScope::followTheme(spinner, [spinner] { spinner->setColor(VyrelThemeScope::current().colors.primary); });
    progressRow->addWidget(spinner, 0, Qt::AlignCenter);
    column->addWidget(progress_);

    group_ = new VyrelItemGroup;
    group_->setObjectName(QStringLiteral("recordAccessUsers"));
    group_->setFramed(true);
    column->addWidget(group_);

    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("recordAccessEmpty"));
    empty_->setWordWrap(true);
    empty_->setContentsMargins(0, 8, 0, 8);
    VyrelThemeScope::translateLabel(empty_, QStringLiteral("record_access_empty"));
    VyrelThemeScope::colorLabel(empty_, &VyrelColorScheme::mutedForeground);
    column->addWidget(empty_);
    column->addSpacing(16);

    add_ = new AppSecondaryButton(nullptr, QString(), std::nullopt, false, true, 44);
    add_->setObjectName(QStringLiteral("recordAccessAddUser"));
    column->addWidget(add_);
    column->addSpacing(8);

    save_ = new AppLoadingPrimaryButton(false, actions_.onSave, QString());
    save_->setObjectName(QStringLiteral("recordAccessSave"));
    save_->setExpanded(true);
    column->addWidget(save_);
    column->addSpacing(8);

    cancel_ = new AppSecondaryButton(nullptr, QString(), std::nullopt, false, true, 44);
    cancel_->setObjectName(QStringLiteral("recordAccessCancel"));
    column->addWidget(cancel_);

    // The three buttons are created with empty text; their labels are set only here, so a new
    // button needs a line in this callback too.
    VyrelThemeScope::followLanguage(this, [this] {
        add_->setText(LabelTranslation::translate(QStringLiteral("record_access_add_user")));
        save_->setText(LabelTranslation::translate(QStringLiteral("save")));
        cancel_->setText(LabelTranslation::translate(QStringLiteral("cancel")));
    });
    refresh();
}

void RecordAccessManageBody::refresh()
{
    const RecordAccessController *controller = session_->controller();
    // The session has no controller until the users arrive, so a null one counts as loading. Every
    // use of the pointer below is guarded by this flag.
    const bool loading = session_->isLoading() || !controller;
    const bool saving = session_->isSaving();

    // The creator comes first, then the granted users in list order. While loading the list stays
    // empty, which also hides the group below.
    QList<std::pair<auth::AppUser, QString>> entries;
    if (!loading) {
        if (std::optional<auth::AppUser> creator = controller->creatorUser())
            entries.append({*creator, kCreatorRole});
        for (const auth::AppUser &user : controller->grantedUsers())
            entries.append({user, kGrantedRole});
    }
    QStringList keys;
    // One key per row, such as "u1\nAnn\nrecord_access_granted_label". The name is included so
    // that a renamed user redraws the row, and the role is the label's key rather than its
    // translation, so switching language does not change it.
    for (const auto &[user, role] : entries)
        keys << user.id() + QLatin1Char('\n') + user.name() + QLatin1Char('\n') + role;
    // A refresh caused only by saving or by switching body yields equal keys and keeps the
    // existing row widgets. The comparison covers order as well, so moved entries rebuild the
    // rows.
    if (keys != shownRows_) {
        shownRows_ = keys;
        group_->clearRows();
        for (const auto &[user, role] : entries) {
            std::function<void()> onRevoke;
            // The creator's row gets an empty callback, as only granted users can be revoked.
            if (role == kGrantedRole) {
                // The id and name are copied into the callback because the entries are gone once
                // refresh() returns, while the row lives on.
                onRevoke = [this, id = user.id(), name = user.name()] {
                    if (actions_.onRevoke)
                        actions_.onRevoke(id, name);
                };
            }
            auto *row = new RecordAccessUserRow(user.id(), user.name(), role, std::move(onRevoke));
            row->setObjectName(QStringLiteral("recordAccessRow_") + user.id());
            group_->addRow(row);
        }
    }
    // One of three states shows: the spinner while loading, the group when there are entries, or
    // the empty text when loading is over with none.
    progress_->setVisible(loading);
    group_->setVisible(!entries.isEmpty());
    empty_->setVisible(!loading && entries.isEmpty());

    // The order of the tests matters: the controller may be null while loading, and the short
    // circuit keeps it from being dereferenced.
    const bool canAdd = !loading && !saving && !controller->eligibleUsers().isEmpty();
    add_->setOnPressed(canAdd ? std::function<void()>([this] { session_->openUserPicker(); }) : std::function<void()>());
    save_->setLoadingState(saving);
    // Cancel gets an empty callback during a save and its real one back on the refresh that
    // follows.
    cancel_->setOnPressed(saving ? std::function<void()>() : actions_.onCancel);
}

QList<RecordAccessUserRow *> RecordAccessManageBody::rows() const
{
    QList<RecordAccessUserRow *> rows;
    // The cast is unchecked and relies on refresh() adding nothing but RecordAccessUserRow to the
    // group.
    for (QWidget *row : group_->rows())
        rows << static_cast<RecordAccessUserRow *>(row);
    return rows;
}

bool RecordAccessManageBody::showsEmptyText() const
{
    // isHidden() reports what refresh() set on this widget itself; isVisible() would also be false
    // whenever a parent is not shown.
    return !empty_->isHidden();
}

bool RecordAccessManageBody::showsProgress() const
{
    return !progress_->isHidden();
}

} // namespace features::offers
