#pragma once

#include "features/announcements/domain/announcement_targeting_mode.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace common { class AppSlidingSegmentedControl; }

namespace features::announcements {

// Everyone, chosen users or holders of chosen permissions, as three sliding segments.
class AnnouncementTargetingSelector : public QWidget {
    Q_OBJECT

public:
    AnnouncementTargetingSelector(AnnouncementTargetingMode mode, std::function<void(AnnouncementTargetingMode)> onChanged,
                                  QWidget *parent = nullptr);

    void setMode(AnnouncementTargetingMode mode);
    AppSlidingSegmentedControl *control() const { return control_; }

private:
    void relabel();

    AnnouncementTargetingMode mode_;
    AppSlidingSegmentedControl *control_;
};

} // namespace features::announcements
