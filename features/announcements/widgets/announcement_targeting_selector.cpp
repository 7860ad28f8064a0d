#include "features/features_namespace.h"
#include "features/announcements/widgets/announcement_targeting_selector.h"

#include "common/selection/app_sliding_segmented_control.h"
#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

namespace features::announcements {

namespace {

AppSlidingSegmentedControl::Segments segments()
{
    return {
        {QVariant::fromValue(int(AnnouncementTargetingMode::all)), LabelTranslation::translate(QStringLiteral("announcement_target_all"))},
        {QVariant::fromValue(int(AnnouncementTargetingMode::users)), LabelTranslation::translate(QStringLiteral("announcement_target_users"))},
        {QVariant::fromValue(int(AnnouncementTargetingMode::permissions)),
         LabelTranslation::translate(QStringLiteral("announcement_target_permissions"))},
    };
}

} // namespace

AnnouncementTargetingSelector::AnnouncementTargetingSelector(AnnouncementTargetingMode mode,
                                                             std::function<void(AnnouncementTargetingMode)> onChanged,
                                                             QWidget *parent)
    : QWidget(parent)
    , mode_(mode)
{
    setObjectName(QStringLiteral("announcementTargetingSelector"));
    AppSlidingSegmentedControl::Options options;
    options.selected = int(mode);
    options.segments = segments();
    options.onChanged = [this, onChanged = std::move(onChanged)](const QVariant &value) {
        mode_ = static_cast<AnnouncementTargetingMode>(value.toInt());
        if (onChanged)
            onChanged(mode_);
    };
    control_ = new AppSlidingSegmentedControl(std::move(options));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(control_);
    VyrelThemeScope::followLanguage(this, [this] { relabel(); });
}

void AnnouncementTargetingSelector::setMode(AnnouncementTargetingMode mode)
{
    mode_ = mode;
    control_->setSelected(int(mode));
}

void AnnouncementTargetingSelector::relabel()
{
    control_->setSegments(segments());
    control_->setSelected(int(mode_));
}

} // namespace features::announcements
