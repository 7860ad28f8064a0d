/*
 * Paints a muted grip icon in the middle of a fixed square and handles no mouse input itself; a
 * list that wants dragging, such as ParametersReorderableList, filters its events.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/parameters_drag_handle.h"

#include "ui/theme/app_duziva.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>

namespace features::parameters {

namespace {
constexpr char32_t kGripGlyph = 0xE553;
constexpr int kTouchSize = 32;
} // namespace

ParametersDragHandle::ParametersDragHandle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("parametersDragHandle"));
    setFixedSize(kTouchSize, kTouchSize);
}

void ParametersDragHandle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the icon in the larger touch area: (32 - 18) / 2 leaves 7 pixels on each side.
    const QRectF box((width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    AppDuziva::paint(p, box, AppIconData::duziva(kGripGlyph), kIconSize,
                     VyrelThemeScope::current().colors.mutedForeground);
}

} // namespace features::parameters
