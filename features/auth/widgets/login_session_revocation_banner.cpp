/*
 * Draws the pending revocation notice as a bordered card, with its text taken from the shared
 * notice store. The constructor sets up an empty column and two subscriptions; rebuild() does the
 * rest when the notice or the language changes. It discards the old labels, hides the widget if
 * there is no notice, and otherwise adds one to three lines. paintEvent() draws only the card,
 * since the labels are child widgets.
 */
#include "features/auth/widgets/login_session_revocation_banner.h"
#include "features/features_namespace.h"

#include "common/widgets/app_snack_bar_host.h"
#include "core/localization/label_translation.h"
#include "features/auth/controllers/session_revocation_notice_store.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace features::auth {

namespace {

constexpr qreal kBorderWidth = 1.5;
constexpr qreal kRadius = 8;

} // namespace

LoginSessionRevocationBanner::LoginSessionRevocationBanner(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // It lies where toasts appear; they move above it instead of hiding it.
    setProperty(AppSnackBarHost::keepClearProperty, true);
    // rebuild() adds its labels through layout(), so the column is installed before either
    // subscription can call it.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    connect(&SessionRevocationNoticeStore::instance(), &SessionRevocationNoticeStore::noticeChanged,
            this, &LoginSessionRevocationBanner::rebuild);
    // Its lines are few and made from the notice, so a new language simply makes them anew.
    VyrelThemeScope::followLanguage(this, [this] { rebuild(); });
}

void LoginSessionRevocationBanner::rebuild()
{
    // Deleting a label also takes it out of the layout, and deleting null does nothing on the
    // first run.
    delete message_;
    delete device_;
    delete ip_;
    // Cleared before the early return and the optional lines below, so the accessors give null for
    // a line that is absent instead of a deleted label.
    message_ = device_ = ip_ = nullptr;

    const std::optional<SessionRevocationNotice> &notice =
        SessionRevocationNoticeStore::instance().notice();
    setVisible(notice.has_value());
    if (!notice)
        return;

    // Appends one word-wrapped line owned by this widget; the order of the calls is the order on
    // screen.
    auto makeLine = [&](const QString &text, int px, bool strong) {
        auto *label = new QLabel(text, this);
        QFont f = AppFonts::atPixels(px);
        if (strong)
            f.setWeight(QFont::DemiBold);
        label->setFont(f);
        label->setWordWrap(true);
        VyrelThemeScope::colorLabel(label, strong ? &VyrelColorScheme::foreground
                                                  : &VyrelColorScheme::mutedForeground);
        layout()->addWidget(label);
        return label;
    };

    // Any reason other than a sign-in elsewhere gets the administrator's message, so a new reason
    // would need its own case here.
    const bool otherDevice = notice->reason == SessionRevocationReason::otherDeviceLogin;
    message_ = makeLine(LabelTranslation::translate(
                            otherDevice ? QStringLiteral("session_revoked_other_device_message")
                                        : QStringLiteral("session_revoked_by_admin_message")),
                        14, true);
    // Where the seat went is only told for a sign-in elsewhere; an administrator's act names
    // no device.
    if (otherDevice && notice->deviceName && !notice->deviceName->isEmpty()) {
        // Label and name are joined directly, so a colon or space between them has to come from
        // the translation.
        device_ = makeLine(LabelTranslation::translate(QStringLiteral("session_revoked_device_label"))
                               + *notice->deviceName,
                           12, false);
    }
    if (otherDevice && notice->ip && !notice->ip->isEmpty()) {
        ip_ = makeLine(LabelTranslation::translate(QStringLiteral("session_revoked_ip_label"))
                           + *notice->ip,
                       12, false);
    }
    updateGeometry();
}

void LoginSessionRevocationBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half of it would fall outside the widget and be cut off.
    // Moving each side in by 1.5 / 2 = 0.75 keeps the whole border visible.
    const qreal h = kBorderWidth / 2;
    p.setPen(QPen(AppUiColorConstants::alertBorder(VyrelThemeScope::isDark()), kBorderWidth));
    p.setBrush(VyrelThemeScope::current().colors.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(h, h, -h, -h), kRadius, kRadius);
}

} // namespace features::auth
