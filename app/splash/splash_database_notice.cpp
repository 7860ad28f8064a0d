/*
 * Builds a centred, wrapping label that names the database file. The constructor does all the
 * work: it registers one callback for the language, which sets the text, and one for the theme,
 * which sets the colour.
 */
#include "app/app_namespace.h"
#include "app/splash/splash_database_notice.h"

#include "app/splash/splash_constants.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

SplashDatabaseNotice::SplashDatabaseNotice(const QString &messageKey, const QString &file, QWidget *parent)
    : QWidget(parent)
    , messageKey_(messageKey)
    , message_(new QLabel)
{
    setObjectName(QStringLiteral("SplashDatabaseNotice"));
    message_->setObjectName(QStringLiteral("splashDatabaseMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // The path is worth copying into a file manager or a support request.
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = AppFonts::atPoints(SplashConstants::kNoticePointSize, QFont::Normal);
    message_->setFont(font);
    // A path with `<` or `&` in it appears as typed instead of being read as markup.
    message_->setTextFormat(Qt::PlainText);
    VyrelThemeScope::followLanguage(this, [this, file] {
        // `file` is captured by value, since the constructor's reference may be gone when the
        // language changes. A translation without `{file}` is shown as it stands.
        message_->setText(LabelTranslation::translate(messageKey_).replace(QStringLiteral("{file}"), file));
    });
    VyrelThemeScope::followTheme(this, [this] {
        message_->setStyleSheet(QStringLiteral("color: %1;")
                                    .arg(VyrelThemeScope::current().colors.mutedForeground.name()));
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(message_);
}

} // namespace app
