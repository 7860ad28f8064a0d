#pragma once

#include "ui/theme/app_icon_data.h"
#include "ui/ui_namespace.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;

namespace ui {

// Draws one glyph of the application's icon font centred in a size x size box. Glyphs the icon
// table does not know fall back to the toolkit's standard icon, drawn the same way.
class AppDuziva : public QWidget {
    Q_OBJECT

public:
    explicit AppDuziva(const AppIconData &icon, std::optional<qreal> size = std::nullopt,
                       const QString &semanticsLabel = QString(), QWidget *parent = nullptr);

    void setIcon(const AppIconData &icon);
    const AppIconData &icon() const { return icon_; }
    // Invalid colour: the ambient icon colour (the palette's text colour).
    void setColor(const QColor &color);
    qreal iconSize() const { return size_; }

    QSize sizeHint() const override;

    // Paints `icon` at `size` pixels, centred in `box`.
    static void paint(QPainter &painter, const QRectF &box, const AppIconData &icon, qreal size,
                      const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIconData icon_;
    qreal size_;
    QColor color_;
};

} // namespace ui
