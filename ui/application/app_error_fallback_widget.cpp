/*
 * Draws one translated line of muted text, wrapped and centred, over whatever lies behind the
 * widget; text() supplies the wording to paintEvent().
 */
#include "ui/application/app_error_fallback_widget.h"
#include "ui/ui_namespace.h"

#include "core/localization/label_translation.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>

namespace ui {

AppErrorFallbackWidget::AppErrorFallbackWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AppErrorFallbackWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
}

QString AppErrorFallbackWidget::text() const
{
    // Looked up on each call and not kept in the widget, so a repaint shows what the translation
    // gives at that moment.
    return LabelTranslation::translate(QStringLiteral("error_dialog_fallback"));
}

void AppErrorFallbackWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont font = AppFonts::atPoints(12);
    painter.setFont(font);
    painter.setPen(VyrelThemeScope::current().colors.mutedForeground);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text());
}

} // namespace ui
