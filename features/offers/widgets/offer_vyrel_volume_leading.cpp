/*
 * Builds the narrow column at the start of an offers card: a painted volume block, a material
 * badge and, for an official project, one more badge, all packed at the top. The block paints its
 * own text and reads fonts and colours from the theme at each paint. Its size hint and its
 * painting use the same fonts and insets, so these must change together.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/offer_vyrel_volume_leading.h"

#include "common/dashboard/list_material_badge_style.h"
#include "core/localization/label_translation.h"
#include "features/offers/widgets/offer_vyrel_tinted_badge.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace features::offers {

namespace {

constexpr qreal kVolumeRadius = 8;

QFont textFont(int pixelSize, int weight)
{
    return VyrelThemeScope::current().typography.step(4).withSize(pixelSize).withWeight(weight).font();
}

// The volume figure over its unit on the volume tint; both texts take the tint's ink, the unit
// faded to read as secondary.
class VolumeBlock : public QWidget {
public:
    explicit VolumeBlock(const QString &volume)
        : volume_(volume)
    {
        setObjectName(QStringLiteral("offerVolumeBlock"));
        // The text is painted and not held in a label, so assistive tools get it from this name,
        // for example "12 m³".
        setAccessibleName(volume + QStringLiteral(" m³"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics big(textFont(16, 600));
        const QFontMetrics small(textFont(10, 400));
        // The 8 above and the 6 below are the vertical insets used in painting. With line heights
        // of 19 and 12 the block is 45 high, which leaves exactly 31 for the two lines.
        return QSize(OfferVyrelVolumeLeading::kWidth, 8 + big.height() + small.height() + 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTintedBadgeColors colors = AppListBadgeColors::volume(VyrelThemeScope::isDark());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kVolumeRadius, kVolumeRadius);
        p.fillPath(shape, colors.background);
        const QFont big = textFont(16, 600);
        const QFont small = textFont(10, 400);
        const QFontMetrics bigM(big);
        // The side insets of 4 leave 74 of the 82 px for the figure; a longer one is elided.
        const QRect inner = rect().adjusted(4, 8, -4, -6);
        p.setFont(big);
        p.setPen(colors.text);
        p.drawText(QRect(inner.left(), inner.top(), inner.width(), bigM.height()), Qt::AlignCenter,
                   bigM.elidedText(volume_, Qt::ElideRight, inner.width()));
        QColor unit = VyrelThemeScope::current().colors.mutedForeground;
        p.setFont(small);
        p.setPen(unit);
        // The unit takes what remains under the figure's line and is aligned to its top, so the
        // two lines touch with no gap.
        p.drawText(QRect(inner.left(), inner.top() + bigM.height(), inner.width(),
                         inner.height() - bigM.height()),
                   Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("m³"));
    }

private:
    QString volume_;
};

} // namespace

OfferVyrelVolumeLeading::OfferVyrelVolumeLeading(const QString &formattedVolume,
                                                 const QString &materialLabel, bool stainless,
                                                 bool official, QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new VolumeBlock(formattedVolume));
    // The flag is captured by value because the badge calls the function when it paints, long
    // after this constructor has ended.
    material_ = new OfferVyrelTintedBadge(materialLabel,
                                          [stainless] { return ListMaterialBadgeStyle::colors(stainless); });
    material_->setObjectName(QStringLiteral("offerMaterialBadge"));
    // Replaces the badge's own Maximum policy, which would stop it at the width of its text; this
    // way it fills the column.
    material_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(material_);
    // For other offers official_ stays null, so users of officialBadge() must check it.
    if (official) {
        official_ = new OfferVyrelTintedBadge(LabelTranslation::translate(QStringLiteral("status_official")),
                                              &AppListBadgeColors::officialProject);
        official_->setObjectName(QStringLiteral("offerOfficialBadge"));
        official_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        column->addWidget(official_);
    }
    // Takes the spare height when the card is taller than this column, keeping the block and
    // badges together at the top.
    column->addStretch(1);
}

} // namespace features::offers
