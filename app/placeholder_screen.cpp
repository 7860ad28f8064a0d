/*
 * Paints a fixed screen, a diagonal gradient with the title and the version below it, straight in
 * paintEvent and without child widgets.
 */
#include "app/placeholder_screen.h"

#include "core/utils/app_version.h"

#include <QLinearGradient>
#include <QPainter>

PlaceholderScreen::PlaceholderScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PlaceholderScreen"));
    // Qt does not clear the background for this widget, so paintEvent must cover the whole
    // rectangle, which the gradient fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlaceholderScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(rect().topLeft(), rect().bottomRight());
    background.setColorAt(0.0, QColor(0xFF0F172A));
    background.setColorAt(1.0, QColor(0xFF1E3A8A));
    painter.fillRect(rect(), background);

    QFont title(QStringLiteral("Inter"));
    title.setPixelSize(44);
    title.setWeight(QFont::Bold);
    painter.setFont(title);
    painter.setPen(QColor(0xFFF8FAFC));
    // Taking 40 px off the bottom lifts the centre by 20; the caption's 60 off the top lowers its
    // centre by 30, so the two sit 50 px apart.
    const QRect titleRect = rect().adjusted(0, 0, 0, -40);
    painter.drawText(titleRect, Qt::AlignCenter, QStringLiteral("Korvaline"));

    QFont caption(QStringLiteral("Inter"));
    caption.setPixelSize(16);
    painter.setFont(caption);
    painter.setPen(QColor(0xB3F8FAFC));
    painter.drawText(rect().adjusted(0, 60, 0, 0), Qt::AlignCenter,
                     QStringLiteral("v") + AppVersion::current());
}
