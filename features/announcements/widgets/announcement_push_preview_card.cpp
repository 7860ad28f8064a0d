#include "features/features_namespace.h"
#include "features/announcements/widgets/announcement_push_preview_card.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/widgets/app_elided_label.h"
#include "core/localization/label_translation.h"
#include "features/announcements/domain/announcement_push_formatter.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::announcements {

namespace {

constexpr int kBodyLines = 3;

} // namespace

AnnouncementPushPreviewCard::AnnouncementPushPreviewCard(QWidget *parent)
    : QWidget(parent)
    , caption_(new QLabel)
    , appName_(new QLabel)
    , titleLabel_(new AppElidedLabel)
    , bodyLabel_(new QLabel)
{
    setObjectName(QStringLiteral("announcementPushPreviewCard"));
    caption_->setObjectName(QStringLiteral("announcementPushPreviewCaption"));
    titleLabel_->setObjectName(QStringLiteral("announcementPushPreviewTitle"));
    bodyLabel_->setObjectName(QStringLiteral("announcementPushPreviewBody"));
    for (QLabel *label : {caption_, appName_, static_cast<QLabel *>(titleLabel_), bodyLabel_})
        label->setTextFormat(Qt::PlainText);
    // The theme's own typeface, like the rest of the page; a bare label would take whatever
    // the system offers.
    const VyrelTypography &type = VyrelThemeScope::current().typography;
    caption_->setFont(type.step(4).withSize(10).withWeight(600).font());
    appName_->setFont(type.step(4).withSize(12).withWeight(400).font());
    titleLabel_->setFont(type.step(4).withSize(14).withWeight(600).font());
    bodyLabel_->setFont(type.step(4).withSize(13).withWeight(400).font());
    bodyLabel_->setWordWrap(true);
    bodyLabel_->setMaximumHeight(bodyLabel_->fontMetrics().lineSpacing() * kBodyLines);
    bodyLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    VyrelThemeScope::colorLabel(caption_, &VyrelColorScheme::mutedForeground);
    VyrelThemeScope::colorLabel(appName_, &VyrelColorScheme::mutedForeground);
    VyrelThemeScope::colorLabel(titleLabel_, &VyrelColorScheme::foreground);
    VyrelThemeScope::colorLabel(bodyLabel_, &VyrelColorScheme::foreground);

    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(2);
    inner->addWidget(appName_);
    inner->addWidget(titleLabel_);
    inner->addWidget(bodyLabel_);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    caption_->setContentsMargins(12, 0, 4, 8);
    column->addWidget(caption_);
    column->addWidget(new DashboardListCard(content, {}, QMargins(16, 12, 16, 12)));
    VyrelThemeScope::followLanguage(this, [this] { relabel(); });
    relabel();
}

void AnnouncementPushPreviewCard::setContent(const QString &title, const QString &body, const QString &senderDisplayName)
{
    title_ = title.trimmed();
    body_ = body.trimmed();
    sender_ = senderDisplayName;
    relabel();
}

QString AnnouncementPushPreviewCard::titleText() const
{
    return titleLabel_->text();
}

QString AnnouncementPushPreviewCard::bodyText() const
{
    return bodyLabel_->text();
}

void AnnouncementPushPreviewCard::relabel()
{
    caption_->setText(LabelTranslation::translateUpper(QStringLiteral("announcement_push_preview_title")));
    appName_->setText(LabelTranslation::translate(QStringLiteral("app_name")));
    const QString title =
        title_.isEmpty() ? LabelTranslation::translate(QStringLiteral("announcement_preview_title_placeholder")) : title_;
    titleLabel_->setFullText(title);
    titleLabel_->setToolTip(title);
    const QString body =
        body_.isEmpty() ? LabelTranslation::translate(QStringLiteral("announcement_preview_body_placeholder")) : body_;
    bodyLabel_->setText(AnnouncementPushFormatter::formatPushBody(body, sender_));
}

} // namespace features::announcements
