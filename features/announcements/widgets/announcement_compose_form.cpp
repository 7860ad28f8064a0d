/*
 * Keeps the compose form and its controller in step. Edits go from the fields, the selector and
 * the picker into the controller; its changed signal runs refresh(), which writes the controller's
 * values back into the widgets. Comparisons in the body callback, in refresh() and in
 * rebuildPicker() stop values that already agree from going round again. The cooldown and the
 * sending flag do not come from the controller: they arrive through setters, and sendEnabled()
 * joins them with canSend(). The constructor ends with a refresh(), so the form starts from what
 * the controller already holds.
 */
#include "features/features_namespace.h"
#include "features/announcements/widgets/announcement_compose_form.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/inputs/app_text_area.h"
#include "common/widgets/app_loading_primary_button.h"
#include "core/localization/label_count_translation.h"
#include "core/localization/label_translation.h"
#include "features/announcements/controllers/announcement_compose_controller.h"
#include "features/announcements/domain/company_announcement.h"
#include "features/announcements/widgets/announcement_permission_picker.h"
#include "features/announcements/widgets/announcement_push_preview_card.h"
#include "features/announcements/widgets/announcement_section_card.h"
#include "features/announcements/widgets/announcement_send_cooldown_banner.h"
#include "features/announcements/widgets/announcement_targeting_selector.h"
#include "features/announcements/widgets/announcement_user_picker.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace features::announcements {

namespace {

// Sets only the name and font. Text and colour come from showCounter(), first through the
// refresh() that ends the constructor.
QLabel *counterLabel(const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setFont(VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(400).font());
    return label;
}

// "Title: 12 characters remaining", in the error colour once the text is too long.
void showCounter(QLabel *label, const QString &labelKey, int limit, const QString &text)
{
    // size() counts UTF-16 units, so an emoji outside the basic plane takes two. The result may go
    // negative: with a limit of 10, a text of 10 leaves 0 and stays muted, while a text of 12
    // leaves -2 and turns to the error colour.
    const int remaining = limit - int(text.size());
    label->setText(LabelTranslation::translate(labelKey) + QStringLiteral(": ")
                   + LabelCountTranslation::translate(QStringLiteral("announcement_characters_remaining"), remaining));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, remaining < 0 ? AppUiColorConstants::inputError()
                                                         : VyrelThemeScope::current().colors.mutedForeground);
    label->setPalette(palette);
}

} // namespace

AnnouncementComposeForm::AnnouncementComposeForm(std::shared_ptr<AnnouncementComposeController> compose,
                                                 std::function<void()> onSend, QWidget *parent)
    : QWidget(parent)
    , compose_(std::move(compose))
{
    setObjectName(QStringLiteral("announcementComposeForm"));

    AppLabeledTextField::Options title;
    title.label = LabelTranslation::translate(QStringLiteral("announcement_title_label"));
    title.capitalization = AppTextCapitalization::words;
    title.inputAction = AppTextInputAction::next;
    // The field takes the form's own input limit, while the counter below measures against
    // CompanyAnnouncement::kMaxTitleLength. They are separate constants, so changing one does not
    // move the other.
    title.maxLength = kTitleInputLimit;
    title.onChanged = [this](const QString &text) { compose_->setTitle(text); };
    titleField_ = new AppLabeledTextField(std::move(title));
    titleField_->setObjectName(QStringLiteral("announcementTitleField"));

    AppTextArea::Options body;
    body.label = LabelTranslation::translate(QStringLiteral("announcement_body_label"));
    body.capitalization = AppTextCapitalization::sentences;
    body.maxLength = kBodyInputLimit;
    bodyField_ = new AppTextArea(std::move(body));
    bodyField_->setObjectName(QStringLiteral("announcementBodyField"));
    // When refresh() writes the controller's body into the field, the text that comes back equals
    // compose_->body() and is dropped here. Without the test the form would send the controller
    // its own value again.
    connect(bodyField_, &AppTextArea::textChanged, this, [this](const QString &text) {
        if (text != compose_->body())
            compose_->setBody(text);
    });

    titleCounter_ = counterLabel(QStringLiteral("announcementTitleCounter"));
    bodyCounter_ = counterLabel(QStringLiteral("announcementBodyCounter"));

    auto *texts = new QWidget;
    auto *textsColumn = new QVBoxLayout(texts);
    textsColumn->setContentsMargins(0, 0, 0, 0);
    textsColumn->setSpacing(8);
    textsColumn->addWidget(titleField_);
    textsColumn->addWidget(bodyField_);
    textsColumn->addWidget(titleCounter_);
    textsColumn->addWidget(bodyCounter_);

    selector_ = new AnnouncementTargetingSelector(compose_->targetingMode(), [this](AnnouncementTargetingMode mode) {
        compose_->setTargetingMode(mode);
    });
    // A lasting slot under the selector. rebuildPicker() swaps only what is inside it, so the
    // picker keeps its place in the column whichever mode is chosen.
    pickerHost_ = new QWidget;
    auto *pickerColumn = new QVBoxLayout(pickerHost_);
    pickerColumn->setContentsMargins(0, 0, 0, 0);
    auto *targeting = new QWidget;
    auto *targetingColumn = new QVBoxLayout(targeting);
    targetingColumn->setContentsMargins(0, 0, 0, 0);
    targetingColumn->setSpacing(4);
    targetingColumn->addWidget(selector_);
    targetingColumn->addWidget(pickerHost_);

    preview_ = new AnnouncementPushPreviewCard;
    // Holds the place between preview and Send button for a banner that exists only during a
    // cooldown. It is hidden when empty, so that the column does not spend an extra 16 pixel gap
    // on it.
    bannerHost_ = new QWidget;
    auto *bannerColumn = new QVBoxLayout(bannerHost_);
    bannerColumn->setContentsMargins(0, 0, 0, 0);
    send_ = new AppLoadingPrimaryButton(false, std::move(onSend), LabelTranslation::translate(QStringLiteral("announcement_send_action")));
    send_->setObjectName(QStringLiteral("announcementSendButton"));
    send_->setExpanded(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new AnnouncementSectionCard(QStringLiteral("announcement_compose_title"), texts));
    column->addWidget(new AnnouncementSectionCard(QStringLiteral("announcement_targeting_title"), targeting));
    column->addWidget(preview_);
    column->addWidget(bannerHost_);
    column->addWidget(send_);

    // The controller is shared and may outlive the form. Passing `this` as the context ends the
    // connection when the form is destroyed, so a late change cannot call into a dead widget.
    connect(compose_.get(), &AnnouncementComposeController::changed, this, [this] { refresh(); });
    VyrelThemeScope::followLanguage(this, [this] {
        titleField_->setLabel(LabelTranslation::translate(QStringLiteral("announcement_title_label")));
        send_->setText(LabelTranslation::translate(QStringLiteral("announcement_send_action")));
        // A language change alters neither mode nor selection, so rebuildPicker() would return
        // early and keep the old picker. Clearing the remembered mode forces a new one to be
        // built.
        pickerMode_.reset();
        refresh();
    });
    // The counters take their colours from the theme by hand in showCounter(), so they have to be
    // coloured again when it changes.
    VyrelThemeScope::followTheme(this, [this] { refreshCounters(); });
    refresh();
}

// The name appears only in the preview, but goes through refresh() because setContent() takes
// title, body and sender together.
void AnnouncementComposeForm::setSenderDisplayName(const QString &name)
{
    if (name == senderDisplayName_)
        return;
    senderDisplayName_ = name;
    refresh();
}

// Makes the banner when a cooldown begins, reuses it for later values and deletes it when the
// value is empty. For example 5000 ms creates it, 4000 ms updates the same one, and nullopt
// removes it. Zero still counts as a cooldown here: only nullopt ends it.
void AnnouncementComposeForm::setCooldownRemaining(std::optional<std::chrono::milliseconds> remaining)
{
    cooldown_ = remaining;
    if (cooldown_ && !banner_) {
        banner_ = new AnnouncementSendCooldownBanner;
        bannerHost_->layout()->addWidget(banner_);
    } else if (!cooldown_ && banner_) {
        delete banner_;
        // refresh(), cooldownBanner() and the next call here all read this pointer, so it must not
        // keep the deleted address.
        banner_ = nullptr;
    }
    if (banner_)
        banner_->setRemaining(*cooldown_);
    bannerHost_->setVisible(banner_ != nullptr);
    send_->setEnabled(sendEnabled());
}

void AnnouncementComposeForm::setSending(bool sending)
{
    sending_ = sending;
    send_->setLoadingState(sending);
    send_->setEnabled(sendEnabled());
}

// Tests whether a cooldown is present, not how long it is. The answer can change with the
// controller, the sending flag or the cooldown, so each of the three paths sets the button again
// after storing its change.
bool AnnouncementComposeForm::sendEnabled() const
{
    return compose_->canSend() && !sending_ && !cooldown_;
}

void AnnouncementComposeForm::refresh()
{
    // The controller wins after a reset; typing only mirrors what the fields already hold.
    if (titleField_->text() != compose_->title())
        titleField_->setText(compose_->title());
    if (bodyField_->text() != compose_->body())
        bodyField_->setText(compose_->body());
    // The mode is set even when the change came from the selector itself, so the selector also
    // follows a mode changed elsewhere in the controller.
    selector_->setMode(compose_->targetingMode());
    refreshCounters();
    rebuildPicker();
    preview_->setContent(compose_->title(), compose_->body(), senderDisplayName_);
    bannerHost_->setVisible(banner_ != nullptr);
    send_->setEnabled(sendEnabled());
}

// Measures the controller's text and not the fields' own, so it can run alone on a theme change.
// In refresh() the fields have been matched to the controller by then.
void AnnouncementComposeForm::refreshCounters()
{
    showCounter(titleCounter_, QStringLiteral("announcement_title_label"), CompanyAnnouncement::kMaxTitleLength,
                compose_->title());
    showCounter(bodyCounter_, QStringLiteral("announcement_body_label"), CompanyAnnouncement::kMaxBodyLength,
                compose_->body());
}

// Replaces the picker only when the mode or the selection differs from what was last built. Typing
// a title leaves both alone and costs one comparison; ticking a user changes the selection and
// builds a new picker with that user in it.
void AnnouncementComposeForm::rebuildPicker()
{
    const AnnouncementTargetingMode mode = compose_->targetingMode();
    // Mode `all` also lands on the permissions here, but no picker is built for it below and the
    // host is hidden.
    const QStringList selection = mode == AnnouncementTargetingMode::users ? compose_->selectedUserIds()
                                                                           : compose_->selectedPermissions();
    // An empty pickerMode_ equals no mode, so the first call and the call after a language change
    // both get past this test.
    if (pickerMode_ == mode && pickerSelection_ == selection)
        return;
    pickerMode_ = mode;
    pickerSelection_ = selection;
    QLayout *column = pickerHost_->layout();
    // A picker row may be the one whose tap got us here: it goes once its click has returned.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // The old picker remains a child of the host until the event loop deletes it. Hiding
            // it keeps it from being drawn under or over the new one in the meantime.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // The callbacks hold their own share of the controller and do not reach it through the form,
    // so a toggle has a live controller for as long as the picker holds the callback.
    std::shared_ptr<AnnouncementComposeController> compose = compose_;
    if (mode == AnnouncementTargetingMode::users)
        column->addWidget(new AnnouncementUserPicker(compose_->selectableUsers(), selection,
                                                     [compose](const QString &id) { compose->toggleUser(id); }));
    else if (mode == AnnouncementTargetingMode::permissions)
        column->addWidget(new AnnouncementPermissionPicker(
            selection, [compose](const QString &flag) { compose->togglePermission(flag); }));
    pickerHost_->setVisible(mode != AnnouncementTargetingMode::all);
}

} // namespace features::announcements
