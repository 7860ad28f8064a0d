#include "ui/application/korvaline_app.h"
#include "ui/ui_namespace.h"

#include "core/stores/app_settings.h"
#include "core/utils/app_version.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/app_root_navigator.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_surface_colors.h"
#include "ui/theme/korvaline_vyrel_theme.h"

#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace ui {

namespace {

// The first page until the splash takes the home route: the product's name and version in the
// colours of the frame's palette.
class HomePlaceholder : public QWidget {
public:
    HomePlaceholder() { setObjectName(QStringLiteral("HomePlaceholder")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        const QColor text = palette().color(QPalette::WindowText);

        QFont title = AppFonts::atPixels(44, QFont::Bold);
        painter.setFont(title);
        painter.setPen(text);
        painter.drawText(rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("Korvaline"));

        QFont caption = AppFonts::atPixels(16);
        painter.setFont(caption);
        QColor muted = text;
        muted.setAlphaF(0.7);
        painter.setPen(muted);
        painter.drawText(rect().adjusted(0, 60, 0, 0), Qt::AlignCenter,
                         QStringLiteral("v") + AppVersion::current());
    }
};

// The application frame: it carries the theme (its "isDark" property and its palette) and the
// language (its locale, which every widget inside inherits), and holds the root navigator
// through which every page, dialog and toast is shown.
class AppThemeWrapper : public QWidget {
public:
    explicit AppThemeWrapper(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("AppThemeWrapper"));
        setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        AppNavigator *navigator = createRootNavigator(this);
        layout->addWidget(navigator);
        navigator->push(new AppPageRoute([] { return new HomePlaceholder; }), false);
    }

    void apply(const KorvalineVyrelTheme &theme, const QString &languageCode)
    {
        setProperty("isDark", theme.isDark());
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, AppSurfaceColors::pageColor(theme.isDark()));
        palette.setColor(QPalette::WindowText, theme.colors.foreground);
        // Children without a palette or locale of their own are told and follow.
        setPalette(palette);
        setLocale(QLocale(languageCode));
    }
};

} // namespace

KorvalineApp::KorvalineApp(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KorvalineApp"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    wrapper_ = new AppThemeWrapper(this);
    layout->addWidget(wrapper_);

    AppSettings &settings = AppSettings::instance();
    connect(&settings, &AppSettings::isDarkChanged, this, &KorvalineApp::applySettings);
    connect(&settings, &AppSettings::localeChanged, this, &KorvalineApp::applySettings);
    applySettings();
}

void KorvalineApp::applySettings()
{
    const AppSettings &settings = AppSettings::instance();
    static_cast<AppThemeWrapper *>(wrapper_.data())
        ->apply(KorvalineVyrelTheme::resolve(settings.isDark()), settings.locale());
}

} // namespace ui
