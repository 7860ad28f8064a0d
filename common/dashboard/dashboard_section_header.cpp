/*
 * Shows a translated caption with an optional control at its right end. Text and colour are each
 * set in a callback registered with the theme scope, one for language and one for theme, so a
 * change of either refreshes the label without rebuilding the header. The translation rule is a
 * static method, so the same caption text can be had without a widget.
 */
#include "common/common_namespace.h"
#include "common/dashboard/dashboard_section_header.h"

#include "core/localization/label_translation.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>

namespace common {

QString DashboardSectionHeader::resolveTitle(const QString &key, bool upperCase, bool titleCase)
{
    if (titleCase)
        return LabelTranslation::translateTitleCase(key);
    if (upperCase)
        return LabelTranslation::translateUpper(key);
    return LabelTranslation::translate(key);
}

DashboardSectionHeader::DashboardSectionHeader(Options options, QWidget *parent)
    : QWidget(parent)
    , title_(new QLabel)
{
    QLabel *label = title_;
    // The key and flags are captured by value because the options object is gone once the
    // constructor returns, while the callback can run later.
    VyrelThemeScope::followLanguage(label, [label, key = options.titleKey, upper = options.upperCase,
                                            titleCase = options.titleCase] {
        label->setText(resolveTitle(key, upper, titleCase));
    });
    QFont font = AppFonts::atPixels(qRound(options.fontSize), static_cast<QFont::Weight>(options.fontWeight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    title_->setFont(font);
    QLabel *title = title_;
    VyrelThemeScope::followTheme(title, [title] {
        // Only the text colour role is replaced; the rest of the label's palette stays as it is.
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, VyrelThemeScope::current().colors.mutedForeground);
        title->setPalette(palette);
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(options.insets);
    row->setSpacing(0);
    // The title takes all spare width, which pushes the trailing control to the right edge at its
    // own size.
    row->addWidget(title_, 1, Qt::AlignBottom);
    if (options.trailing)
        row->addWidget(options.trailing, 0, Qt::AlignBottom);
}

QString DashboardSectionHeader::titleText() const
{
    return title_->text();
}

} // namespace common
