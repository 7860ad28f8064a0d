#include "app/splash/splash_database_notice.h"

#include "app/splash/splash_constants.h"
#include "core/localization/label_translation.h"

#include <QLabel>
#include <QVBoxLayout>

SplashDatabaseNotice::SplashDatabaseNotice(const QString &messageKey, const QString &file, bool isDark, QWidget *parent)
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
    QFont font(QStringLiteral("Inter"));
    font.setPointSizeF(SplashConstants::kNoticePointSize);
    font.setWeight(QFont::Normal);
    message_->setFont(font);
    message_->setTextFormat(Qt::PlainText);
    message_->setText(LabelTranslation::translate(messageKey_).replace(QStringLiteral("{file}"), file));
    message_->setStyleSheet(QStringLiteral("color: %1;").arg(SplashConstants::mutedTextColor(isDark).name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(message_);
}
