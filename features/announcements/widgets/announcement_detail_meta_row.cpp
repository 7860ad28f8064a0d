/*
 * Lays out a label and its value side by side, both wrapping, and reads the shown texts back from
 * the two labels.
 */
#include "features/features_namespace.h"
#include "features/announcements/widgets/announcement_detail_meta_row.h"

#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>

namespace features::announcements {

AnnouncementDetailMetaRow::AnnouncementDetailMetaRow(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
    , label_(new QLabel(label))
    , value_(new QLabel(value))
{
    setObjectName(QStringLiteral("announcementDetailMetaRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    // The same fixed width in each row makes the values of stacked rows start at one edge. A
    // longer label wraps within it and makes the row taller.
    label_->setFixedWidth(kLabelWidth);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value_->setWordWrap(true);
    // Top alignment keeps the first lines level when only one side wraps.
    value_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    VyrelThemeScope::colorLabel(label_, &VyrelColorScheme::mutedForeground);
    VyrelThemeScope::colorLabel(value_, &VyrelColorScheme::foreground);
    row->addWidget(label_);
    // The value alone has a stretch factor, so it takes the width left beside the label.
    row->addWidget(value_, 1);
}

QString AnnouncementDetailMetaRow::labelText() const
{
    return label_->text();
}

QString AnnouncementDetailMetaRow::valueText() const
{
    return value_->text();
}

} // namespace features::announcements
