/*
 * Lays out the user's name, address and an edit link beside a chevron and an optional avatar, and
 * opens the account page on a tap. The page comes from a factory held by SettingsPage, so the card
 * needs to know nothing about it. The factory is asked for twice: the constructor attaches a tap
 * handler only if one is set, and open() asks again before it pushes the route. For taps to work
 * it therefore has to be set before the card is built.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_account_card.h"

#include "common/dashboard/dashboard_list_card.h"
#include "core/localization/label_translation.h"
#include "features/settings/pages/settings_page.h"
#include "features/settings/utils/user_admin_widget_hooks.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace features::settings {

namespace {
constexpr char32_t kChevronGlyph = 0xE053;

// The chevron in the muted colour of the theme.
class Chevron : public QWidget {
public:
    Chevron()
    {
        setFixedSize(18, 18);
        // The colour is looked up in paintEvent(), so a theme change needs only a repaint and
        // there is no stored colour to update.
        VyrelThemeScope::followTheme(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        AppDuziva::paint(p, QRectF(rect()), AppIconData::duziva(kChevronGlyph), 18,
                         VyrelThemeScope::current().colors.mutedForeground);
    }
};
} // namespace

SettingsAccountCard::SettingsAccountCard(auth::AppUser user, QWidget *parent)
    : QWidget(parent)
    , user_(std::move(user))
{
    setObjectName(QStringLiteral("settingsAccountCard"));
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    name_ = new QLabel(user_.name());
    name_->setObjectName(QStringLiteral("accountName"));
    name_->setWordWrap(true);
    name_->setFont(theme.typography.p().withSize(17).withWeight(600).font());
    VyrelThemeScope::colorLabel(name_, &VyrelColorScheme::foreground);
    email_ = new QLabel(user_.email());
    email_->setObjectName(QStringLiteral("accountEmail"));
    email_->setWordWrap(true);
    email_->setFont(theme.typography.p().withSize(13).font());
    VyrelThemeScope::colorLabel(email_, &VyrelColorScheme::mutedForeground);
    auto *edit = new QLabel;
    edit->setObjectName(QStringLiteral("accountEditLink"));
    edit->setFont(theme.typography.p().withSize(13).withWeight(500).font());
    VyrelThemeScope::translateLabel(edit, QStringLiteral("account_edit_profile"));
    VyrelThemeScope::colorLabelAsLink(edit);
    text->addWidget(name_);
    text->addWidget(email_);
    // Adds to the column's spacing of 2, so the link stands 16 px below the address.
    text->addSpacing(14);
    text->addWidget(edit);
    row->addLayout(text, 1);
    row->addWidget(new Chevron, 0, Qt::AlignVCenter);
    // The hook may return null; the row then ends with the chevron.
    if (QWidget *picture = UserAdminWidgetHooks::createAvatar(user_, kAvatarSize, 1))
        row->addWidget(picture, 0, Qt::AlignVCenter);
    std::function<void()> onTap;
    if (SettingsPage::accountPageFactory())
        onTap = [this] { open(); };
    auto *card = new DashboardListCard(content, onTap, QMargins(16, 12, 16, 12), std::nullopt, /*withBorder*/ false);
    card->setMinimumHeight(kMinHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
}

bool SettingsAccountCard::isTappable() const
{
    return static_cast<bool>(SettingsPage::accountPageFactory());
}

void SettingsAccountCard::open()
{
    const SettingsPage::AccountPageFactory factory = SettingsPage::accountPageFactory();
    AppNavigator *navigator = AppNavigator::of(this);
    // open() is public and can be called without a tap, so a missing factory or navigator ends it
    // quietly.
    if (!factory || !navigator)
        return;
    // Copied so that the route's builder holds its own user and factory and doesn't reach back
    // into this card, which may be gone when it runs.
    const auth::AppUser user = user_;
    (void)navigator->push(new AppPageRoute([factory, user] { return factory(user); }));
}

} // namespace features::settings
