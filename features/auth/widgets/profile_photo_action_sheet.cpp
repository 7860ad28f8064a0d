/*
 * Builds the photo sheet's column of buttons and turns the way the sheet was closed into an
 * optional answer. A button pops the sheet's route with kChoose, kRemove or, for cancel, no value;
 * the answer comes back in the future returned by AppAdaptiveVyrelSheet::show(). A continuation
 * maps it to the caller's result, and acting on the photo is left to the caller.
 */
#include "features/auth/widgets/profile_photo_action_sheet.h"
#include "features/features_namespace.h"

#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_sheet_body_chrome.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QApplication>
#include <QVBoxLayout>

namespace features::auth {

namespace {

constexpr char32_t kPhotoGlyph = 0xE3F4;
constexpr qreal kButtonHeight = 44;

// Takes a translation key, not display text.
QString text(const char *key)
{
    return LabelTranslation::translate(QString::fromLatin1(key));
}

} // namespace

ProfilePhotoActionSheet::ProfilePhotoActionSheet(bool hasPhoto, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("profilePhotoActionSheet"));
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QLabel *title = makeVyrelLabel(text("profile_photo_dialog_title"),
                                   theme.typography.step(4).withSize(17).withWeight(600).withColor(theme.colors.foreground));
    title->setObjectName(QStringLiteral("profilePhotoSheetTitle"));
    title->setWordWrap(true);
    column->addWidget(title);
    // Comes on top of the column's spacing of 12, so the first button stands 16 below the title.
    column->addSpacing(4);

    // The answer is sent as a QString because the continuation reads it with toString() and
    // compares it with the same constants.
    auto *choose = new AppPrimaryButton([this] { AppNavigator::popRouteOf(this, QString::fromLatin1(kChoose)); },
                                        text("profile_photo_choose"), AppIconData::duziva(kPhotoGlyph));
    choose->setExpanded(true);
    choose->setFixedHeight(int(kButtonHeight));
    choose->setObjectName(QStringLiteral("profilePhotoChoose"));
    choose_ = choose;
    column->addWidget(choose);

    // Without a photo the row is not built at all, and remove_ keeps its null default.
    if (hasPhoto) {
        auto *remove = new AppDestructiveSecondaryButton(
            [this] { AppNavigator::popRouteOf(this, QString::fromLatin1(kRemove)); }, text("profile_photo_remove"));
        remove->setExpanded(true);
        remove->setObjectName(QStringLiteral("profilePhotoRemove"));
        remove_ = remove;
        column->addWidget(remove);
    }

    auto *cancel = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this); }, text("cancel"), std::nullopt,
                                          false, true, kButtonHeight);
    cancel->setObjectName(QStringLiteral("profilePhotoCancel"));
    cancel_ = cancel;
    column->addWidget(cancel);
}

QFuture<std::optional<QString>> showProfilePhotoActionSheet(QWidget *context, bool hasPhoto)
{
    // Worked out before the builder is made and captured by copy with hasPhoto, so the builder
    // does not rely on this function's locals still existing.
    const bool side = AppAdaptiveVyrelSheet::isSideSheet(context);
    QFuture<QVariant> closed = AppAdaptiveVyrelSheet::show(context, [=](QWidget *) -> QWidget * {
        auto *body = new ProfilePhotoActionSheet(hasPhoto);
        auto *padded = new QWidget;
        auto *layout = new QVBoxLayout(padded);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(body);
        // In a side sheet the stretch takes the spare height, which keeps the buttons together at
        // the top.
        if (side)
            layout->addStretch(1);
        return new AppAdaptiveSheetBodyChrome(padded);
    });
    // With qApp as its context the continuation runs in the application object's thread, so the
    // caller's result is produced there.
    return closed.then(qApp, [](const QVariant &answer) -> std::optional<QString> {
        const QString choice = answer.toString();
        // Only the two known answers pass. Cancel, for example, carries no value, so the string
        // matches neither constant and the result is empty.
        if (choice == QLatin1String(ProfilePhotoActionSheet::kChoose) || choice == QLatin1String(ProfilePhotoActionSheet::kRemove))
            return choice;
        return std::nullopt;
    });
}

} // namespace features::auth
