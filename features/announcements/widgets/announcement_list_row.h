#pragma once

#include "features/announcements/domain/announcement_send_status.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace features::announcements {

// One row of the announcement history or inbox: the unread marker and the status chip before the
// title, the body preview, the date and sender, and the targeting summary. A tap opens it.
class AnnouncementListRow : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString title;
        QString bodyPreview;
        QString senderName;
        QString dateText;
        std::optional<QString> targetingSummary;
        std::optional<AnnouncementSendStatus> status;
        std::function<void()> onTap;
        bool showDivider = false;
        bool showStatus = false;
        bool unread = false;
    };

    explicit AnnouncementListRow(Options options, QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    bool showsUnreadMarker() const { return options_.unread; }
    bool showsStatusChip() const { return options_.showStatus && options_.status.has_value(); }
    // Opens the announcement as a tap does.
    void activate();

private:
    Options options_;
};

} // namespace features::announcements
