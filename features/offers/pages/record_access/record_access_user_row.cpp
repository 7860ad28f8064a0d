/*
 * Shows one person as two painted lines of text, with an optional revoke button as the only child
 * widget. The layout places the button, and textBox() derives the space left for the text from the
 * button's geometry. sizeHint() and paintEvent() measure with the same two styles, so the reserved
 * height fits what is drawn.
 */
#include "features/offers/pages/record_access/record_access_user_row.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "features/offers/pages/record_access/record_access_revoke_button.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace features::offers {

namespace {

constexpr int kHorizontalInset = 14;
constexpr int kVerticalInset = 10;
constexpr int kLineGap = 2;
constexpr int kRoleSize = 12;
constexpr int kControlGap = 12;

// Shared by measuring and painting; a style changed in only one of them would make the reserved
// height wrong.
VyrelTextStyle nameStyle(const KorvalineVyrelTheme &theme)
{
    return theme.typography.step(4).withWeight(500).withColor(theme.colors.foreground);
}

VyrelTextStyle roleStyle(const KorvalineVyrelTheme &theme)
{
    return theme.typography.step(4).withSize(kRoleSize).withWeight(400).withColor(theme.colors.mutedForeground);
}

} // namespace

RecordAccessUserRow::RecordAccessUserRow(QString userId, QString name, QString roleLabelKey, std::function<void()> onRevoke,
                                         QWidget *parent)
    : QWidget(parent)
    , userId_(std::move(userId))
    , name_(std::move(name))
    , roleLabelKey_(std::move(roleLabelKey))
{
    // The fixed vertical policy makes the height from sizeHint() the row's actual height in a
    // layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kHorizontalInset, kVerticalInset, kHorizontalInset, kVerticalInset);
    // The text is painted, not laid out, so the stretch keeps its area free and pushes the button
    // to the right end.
    row->addStretch(1);
    if (onRevoke) {
        revoke_ = new RecordAccessRevokeButton(this);
        revoke_->setObjectName(QStringLiteral("recordAccessRevoke_") + userId_);
        connect(revoke_, &QAbstractButton::clicked, this, [onRevoke = std::move(onRevoke)] { onRevoke(); });
        row->addWidget(revoke_, 0, Qt::AlignVCenter);
    }
    // The spoken name contains the translated role and must be set again when the language
    // changes; update() repaints because the role is translated while painting.
    VyrelThemeScope::followLanguage(this, [this] {
        setAccessibleName(name_ + QStringLiteral(", ") + roleLabel());
        update();
    });
}

QString RecordAccessUserRow::roleLabel() const
{
    return LabelTranslation::translate(roleLabelKey_);
}

// The taller of text block and button decides. With text of 35.2 and a button of 32 the height is
// 36 + 2 * 10 = 56.
QSize RecordAccessUserRow::sizeHint() const
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    const qreal text = QFontMetricsF(nameStyle(theme).font()).height() + kLineGap
        + QFontMetricsF(roleStyle(theme).font()).height();
    const qreal control = revoke_ ? revoke_->sizeHint().height() : 0;
    return QSize(240, int(std::ceil(std::max(text, control))) + 2 * kVerticalInset);
}

// Only the width may shrink, since paintEvent() elides long text; the height stays that of
// sizeHint().
QSize RecordAccessUserRow::minimumSizeHint() const
{
    return QSize(120, sizeHint().height());
}

// At width 300 without a button the text runs from 14 to 286, so it is 272 wide. With a button
// starting at 254 it ends at 242 and is 228 wide. A row too narrow for text gives width 0, not a
// negative one.
QRectF RecordAccessUserRow::textBox() const
{
    qreal right = width() - kHorizontalInset;
    if (revoke_)
        right = revoke_->geometry().left() - kControlGap;
    return QRectF(kHorizontalInset, kVerticalInset, std::max<qreal>(0, right - kHorizontalInset), height() - 2 * kVerticalInset);
}

void RecordAccessUserRow::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const VyrelTextStyle nameText = nameStyle(theme);
    const VyrelTextStyle roleText = roleStyle(theme);
    const QFontMetricsF nameMetrics(nameText.font());
    const QFontMetricsF roleMetrics(roleText.font());
    const QRectF box = textBox();
    const qreal block = nameMetrics.height() + kLineGap + roleMetrics.height();
    // Centres both lines as one block: a box 40 high with a block of 34 starts the name 3 below
    // the box's top.
    const qreal top = box.top() + (box.height() - block) / 2;
    painter.setFont(nameText.font());
    painter.setPen(nameText.color);
    painter.drawText(QRectF(box.left(), top, box.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(name_, Qt::ElideRight, box.width()));
    painter.setFont(roleText.font());
    painter.setPen(roleText.color);
    painter.drawText(QRectF(box.left(), top + nameMetrics.height() + kLineGap, box.width(), roleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, roleMetrics.elidedText(roleLabel(), Qt::ElideRight, box.width()));
}

} // namespace features::offers
