#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::announcements {

// The shimmering shape of the announcements page while its first lists load: the compose cards
// and the Send button for those who may send, then a list card of four rows.
class AnnouncementsPageSkeleton : public QWidget {
    Q_OBJECT

public:
    explicit AnnouncementsPageSkeleton(bool withCompose, QWidget *parent = nullptr);
};

} // namespace features::announcements
