/*
 * Implements a button that switches a line edit between hidden and readable text. It keeps no copy
 * of that state: isObscured reads the line edit's echo mode, and the glyph and accessible name are
 * derived from it. A click changes the mode first and refreshes the name afterwards, which would
 * otherwise describe the old mode. The line edit is held by a plain pointer, so it must outlive
 * the button.
 */
#include "common/common_namespace.h"
#include "common/inputs/app_password_visibility_toggle.h"

#include "core/localization/label_translation.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace common {

AppPasswordVisibilityToggle::AppPasswordVisibilityToggle(QLineEdit *field, QWidget *parent)
    : QAbstractButton(parent)
    , field_(field)
{
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    // The toggle stays out of the tab chain: Tab goes from field to field.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!field_ || !field_->isEnabled())
            return;
        field_->setEchoMode(isObscured() ? QLineEdit::Normal : QLineEdit::Password);
        syncAccessibleName();
        update();
    });
    syncAccessibleName();
}

bool AppPasswordVisibilityToggle::isObscured() const
{
    // Only Normal counts as readable, so a field in NoEcho mode is treated as hidden and a click
    // takes it to Normal.
    return !field_ || field_->echoMode() != QLineEdit::Normal;
}

namespace {

// The kit's own accessibility labels of the toggle, like its other built-in labels: in the
// kit's languages, English for any other.
QString toggleLabel(bool obscured)
{
    // The label names what a click will do, not the current state: hidden text gives "Show
    // password".
    const QString language = LabelTranslation::currentLanguage();
    if (language == QLatin1String("tr"))
        return obscured ? QStringLiteral("Şifreyi göster") : QStringLiteral("Şifreyi gizle");
    if (language == QLatin1String("de"))
        return obscured ? QStringLiteral("Passwort anzeigen") : QStringLiteral("Passwort verbergen");
    return obscured ? QStringLiteral("Show password") : QStringLiteral("Hide password");
}

} // namespace

void AppPasswordVisibilityToggle::syncAccessibleName()
{
    setAccessibleName(toggleLabel(isObscured()));
}

void AppPasswordVisibilityToggle::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void AppPasswordVisibilityToggle::paintEvent(QPaintEvent *)
{
    const auto &colors = VyrelThemeScope::current().colors;
    QColor color = colors.mutedForeground;
    if (!isEnabled() || (field_ && !field_->isEnabled()))
        color = VyrelColorScheme::disabledForm(color);
    QPainter p(this);
    AppDuziva::paint(p, rect(),
                     KorvalineVyrelIcons::duziva(isObscured()
                                                     ? KorvalineVyrelIcons::Role::showPassword
                                                     : KorvalineVyrelIcons::Role::hidePassword),
                     18, color);
}

// The button is returned without a parent, so the caller has to place it in a widget that will own
// it.
AppPasswordVisibilityToggle *appPasswordObscuduZivaBuilder(QLineEdit *field)
{
    return new AppPasswordVisibilityToggle(field);
}

} // namespace common
