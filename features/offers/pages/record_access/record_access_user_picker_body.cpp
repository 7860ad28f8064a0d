/*
 * Builds the access sheet's picking body once and from then on replaces only its option rows.
 * refresh() asks the session's controller who is eligible, compares the answer with what is on
 * display and rebuilds the group on a difference. A click on a row or on Cancel goes back to the
 * session, which is held as a plain pointer and must outlive the clicks.
 */
#include "features/offers/pages/record_access/record_access_user_picker_body.h"
#include "features/features_namespace.h"

#include "common/inputs/app_enum_picker_option_item.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/vyrel_item_group.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "features/offers/pages/record_access/record_access_sheet_session.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::offers {

RecordAccessUserPickerBody::RecordAccessUserPickerBody(RecordAccessSheetSession *session, QWidget *parent)
    : QWidget(parent)
    , session_(session)
{
    setObjectName(QStringLiteral("recordAccessPickerBody"));
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QLabel *title = makeVyrelLabel(QString(), theme.typography.step(4).withSize(17).withWeight(600));
    title->setObjectName(QStringLiteral("recordAccessPickerTitle"));
    title->setWordWrap(true);
    VyrelThemeScope::translateLabel(title, QStringLiteral("record_access_add_user"));
    VyrelThemeScope::colorLabel(title, &VyrelColorScheme::foreground);
    column->addWidget(title);
    column->addSpacing(12);

    group_ = new VyrelItemGroup;
    group_->setObjectName(QStringLiteral("recordAccessEligibleUsers"));
    column->addWidget(group_);
    column->addSpacing(12);

    cancel_ = new AppSecondaryButton([this] { session_->closeUserPicker(); }, QString(), std::nullopt, false, true, 44);
    cancel_->setObjectName(QStringLiteral("recordAccessPickerCancel"));
    VyrelThemeScope::followLanguage(cancel_, [this] { cancel_->setText(LabelTranslation::translate(QStringLiteral("cancel"))); });
    column->addWidget(cancel_);
    // Comes last because refresh() works on group_, which has to exist by then.
    refresh();
}

void RecordAccessUserPickerBody::refresh()
{
    // Without a controller the eligible list counts as empty instead of failing.
    const RecordAccessController *controller = session_->controller();
    const QList<auth::AppUser> eligible = controller ? controller->eligibleUsers() : QList<auth::AppUser>();
    QStringList ids;
    // Id, name and e-mail together stand for a row, so a changed name or a new order rebuilds the
    // rows, while an identical answer leaves them untouched.
    for (const auth::AppUser &user : eligible)
        ids << user.id() + QLatin1Char('\n') + user.name() + QLatin1Char('\n') + user.email();
    if (ids == shownIds_)
        return;
    shownIds_ = ids;
    // The item that was just chosen is among those replaced; clearRows lets it finish its click.
    group_->clearRows();
    for (const auth::AppUser &user : eligible) {
        // The id is copied into the callback because `eligible` is gone by the time of the click.
        auto *item = new AppEnumPickerOptionItem(user.name(), user.email(), false,
                                                 [this, id = user.id()] { session_->grantUser(id); });
        item->setObjectName(QStringLiteral("recordAccessPick_") + user.id());
        group_->addRow(item);
    }
    group_->setVisible(!eligible.isEmpty());
}

QList<AppEnumPickerOptionItem *> RecordAccessUserPickerBody::items() const
{
    QList<AppEnumPickerOptionItem *> items;
    // The static cast relies on refresh() being the one place that adds rows to group_, and on it
    // adding only AppEnumPickerOptionItem.
    for (QWidget *row : group_->rows())
        items << static_cast<AppEnumPickerOptionItem *>(row);
    return items;
}

} // namespace features::offers
