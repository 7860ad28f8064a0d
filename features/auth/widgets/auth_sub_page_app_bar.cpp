#include "features/auth/widgets/auth_sub_page_app_bar.h"

#include "core/localization/label_translation.h"

AuthSubPageAppBar::AuthSubPageAppBar(const QString &titleKey, bool dark, bool showBack,
                                     std::function<void()> onBack, QWidget *parent)
    : AppNestedPageHeader(LabelTranslation::translate(titleKey), std::nullopt, dark, {}, showBack,
                          std::move(onBack), parent)
{
}
