/*
 * Paints an opaque page over its whole area and centres an icon, two texts and a retry button on
 * it. setState() stores translation keys and the server address rather than finished texts, so
 * relabel() can build the labels again when the language changes. Colours are applied separately
 * by restyle(), which follows the theme. Mouse and wheel events that reach the overlay end there
 * instead of passing on to its parent.
 */
#include "app/app_namespace.h"
#include "app/widgets/connectivity_blocking_overlay.h"

#include "app/widgets/connectivity_retry_button.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_surface_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

ConnectivityBlockingOverlay::ConnectivityBlockingOverlay(std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent)
    , icon_(new AppDuziva(AppIconData::duziva(0xE6A8), 48))
    , title_(new QLabel)
    , message_(new QLabel)
    , retry_(new ConnectivityRetryButton(false, std::move(onRetry), true))
{
    setObjectName(QStringLiteral("ConnectivityBlockingOverlay"));
    // Tells Qt not to clear the background first, so paintEvent() has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    title_->setObjectName(QStringLiteral("connectivityTitle"));
    message_->setObjectName(QStringLiteral("connectivityMessage"));
    for (QLabel *label : {title_, message_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    QFont titleFont = AppFonts::atPoints(18, QFont::DemiBold);
    title_->setFont(titleFont);
    QFont messageFont = AppFonts::atPoints(14);
    message_->setFont(messageFont);

    // The content keeps to a readable column in the middle of the window; inside it the texts
    // take the column's width so they wrap instead of being cut.
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("connectivityContent"));
    content->setMaximumWidth(420);
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(title_);
    column->addSpacing(16);
    column->addWidget(message_);
    column->addSpacing(24);
    column->addWidget(retry_, 0, Qt::AlignHCenter);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The stretches 1, 4 and 1 give the content four sixths of the row: about 400 of 600. From a
    // row of 630 on, the maximum of 420 holds and the rest goes to the sides.
    row->addWidget(content, 4);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    VyrelThemeScope::followTheme(this, [this] { restyle(); });
    // The stored keys are translated again, so no new setState() is needed after a language
    // change.
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::languageChanged, this,
            &ConnectivityBlockingOverlay::relabel);
}

void ConnectivityBlockingOverlay::setState(const QString &titleKey, const QString &messageKey,
                                           bool isChecking, const QString &serverAddress)
{
    isChecking_ = isChecking;
    titleKey_ = titleKey;
    messageKey_ = messageKey;
    serverAddress_ = serverAddress;
    // Runs after the fields are stored, because it reads the keys and the address from them.
    relabel();
    retry_->setChecking(isChecking);
}

void ConnectivityBlockingOverlay::relabel()
{
    // The gate keeps the hidden overlay up to date too, when there is nothing to say.
    title_->setText(translated(titleKey_));
    // Line height 1.45 for the explanation.
    message_->setText(QStringLiteral("<p style=\"line-height:145%\">%1</p>").arg(
        translated(messageKey_).toHtmlEscaped()));
}

// The address is put in after translation, so "No answer from {server}" with the address "host1"
// gives "No answer from host1". The result is plain text; relabel() escapes the message
// afterwards, which covers the address too.
QString ConnectivityBlockingOverlay::translated(const QString &key) const
{
    if (key.isEmpty())
        return QString();
    return LabelTranslation::translate(key).replace(QLatin1String("{server}"), serverAddress_);
}

void ConnectivityBlockingOverlay::restyle()
{
    const VyrelColorScheme &colors = VyrelThemeScope::current().colors;
    icon_->setColor(colors.mutedForeground);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.foreground.name()));
    message_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.mutedForeground.name()));
    // The page colour is painted, not styled, so a theme change needs this repaint.
    update();
}

QString ConnectivityBlockingOverlay::titleText() const
{
    return title_->text();
}

// Built from the key again, because the label itself holds the HTML wrapping and not the plain
// message.
QString ConnectivityBlockingOverlay::messageText() const
{
    return translated(messageKey_);
}

void ConnectivityBlockingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppSurfaceColors::pageColor(VyrelThemeScope::isDark()));
}

bool ConnectivityBlockingOverlay::event(QEvent *event)
{
    // Nothing behind the overlay may be reached; while a check runs not even its own button.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Accepting the event and returning true keeps Qt from offering it to the parent widget.
        // Clicks that the child labels ignore arrive here as well.
        event->accept();
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

} // namespace app
