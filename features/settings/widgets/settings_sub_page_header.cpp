/*
 * Wraps the nested page header around a title given as a translation key. The header is created
 * with an empty title, and retranslate() fills it in at construction and again on language
 * changes.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_sub_page_header.h"

#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::settings {

SettingsSubPageHeader::SettingsSubPageHeader(const QString &titleKey, bool titleCase, QWidget *parent)
    : QWidget(parent)
    , titleKey_(titleKey)
    , titleCase_(titleCase)
{
    // The callback passes this widget, so the route that gets popped is looked up from the
    // header's own place in the tree.
    header_ = new AppNestedPageHeader(QString(), std::nullopt, {}, true, [this] { AppNavigator::popRouteOf(this); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header_);
    VyrelThemeScope::followLanguage(this, [this] { retranslate(); });
    retranslate();
}

QString SettingsSubPageHeader::titleText() const
{
    return header_->titleLabel()->text();
}

// Starts from the stored key each time, never from the shown text, so repeated language changes
// work.
void SettingsSubPageHeader::retranslate()
{
    header_->titleLabel()->setText(titleCase_ ? LabelTranslation::translateTitleCase(titleKey_)
                                              : LabelTranslation::translate(titleKey_));
}

} // namespace features::settings
