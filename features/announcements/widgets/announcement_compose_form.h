#pragma once

#include "features/announcements/domain/announcement_targeting_mode.h"
#include "features/features_namespace.h"

#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace common {
class AppLabeledTextField;
class AppLoadingPrimaryButton;
class AppTextArea;
} // namespace common

namespace features::announcements {

class AnnouncementComposeController;
class AnnouncementPushPreviewCard;
class AnnouncementSendCooldownBanner;
class AnnouncementTargetingSelector;

// The manager's form for a new announcement: title and message with their counters, the
// audience, the notification preview, the cooldown and the Send button. It follows the compose
// controller; the page tells it the cooldown and whether a send is running.
class AnnouncementComposeForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTitleInputLimit = 50;
    static constexpr int kBodyInputLimit = 9999;

    AnnouncementComposeForm(std::shared_ptr<AnnouncementComposeController> compose, std::function<void()> onSend,
                            QWidget *parent = nullptr);

    void setSenderDisplayName(const QString &name);
    void setCooldownRemaining(std::optional<std::chrono::milliseconds> remaining);
    void setSending(bool sending);

    AppLabeledTextField *titleField() const { return titleField_; }
    AppTextArea *bodyField() const { return bodyField_; }
    QLabel *titleCounter() const { return titleCounter_; }
    QLabel *bodyCounter() const { return bodyCounter_; }
    AnnouncementTargetingSelector *targetingSelector() const { return selector_; }
    AnnouncementPushPreviewCard *previewCard() const { return preview_; }
    // Null while no cooldown remains.
    AnnouncementSendCooldownBanner *cooldownBanner() const { return banner_; }
    AppLoadingPrimaryButton *sendButton() const { return send_; }
    // Send is offered: the form is ready, no send runs and no cooldown remains.
    bool sendEnabled() const;

private:
    void refresh();
    void refreshCounters();
    void rebuildPicker();

    std::shared_ptr<AnnouncementComposeController> compose_;
    AppLabeledTextField *titleField_;
    AppTextArea *bodyField_;
    QLabel *titleCounter_;
    QLabel *bodyCounter_;
    AnnouncementTargetingSelector *selector_;
    QWidget *pickerHost_;
    AnnouncementPushPreviewCard *preview_;
    QWidget *bannerHost_;
    AnnouncementSendCooldownBanner *banner_ = nullptr;
    AppLoadingPrimaryButton *send_;
    QString senderDisplayName_;
    std::optional<std::chrono::milliseconds> cooldown_;
    bool sending_ = false;
    // What the picker shows, so typing does not rebuild it.
    std::optional<AnnouncementTargetingMode> pickerMode_;
    QStringList pickerSelection_;
};

} // namespace features::announcements
