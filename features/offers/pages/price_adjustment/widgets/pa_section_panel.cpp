/*
 * Puts a translated caption, with an optional badge, above a Card that holds the content and
 * paints the frame behind it. The card asks for its decoration on each paint instead of storing
 * one, so a look that depends on outside state is current whenever the card repaints. The panel
 * does not watch that state: whoever changes it has to call update() on card().
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/pa_section_panel.h"

#include "core/localization/label_translation.h"
#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace features::offers {

// The shared bordered list card, with a look that may change while it is shown (the price
// card's border turns red below cost).
class PaSectionPanel::Card : public QWidget {
public:
    Card(QWidget *child, std::function<BoxDecoration()> decoration)
        : decoration_(std::move(decoration))
    {
        setObjectName(QStringLiteral("paSectionCard"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Adding the child to the layout makes the card its parent, so the content is destroyed
        // with the card.
        layout->addWidget(child);
        VyrelThemeScope::followTheme(this, [this] { update(); });
    }

    BoxDecoration decoration() const
    {
        // An empty std::function tests false, which selects the themed default. The radius is then
        // overwritten in both cases, so a custom decoration cannot change the corners.
        BoxDecoration look = decoration_ ? decoration_() : AppUiColorConstants::cardDecoration(VyrelThemeScope::isDark());
        look.radius = PriceAdjustmentConstants::kCardRadius;
        return look;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        decoration().paint(p, QRectF(rect()));
    }

private:
    std::function<BoxDecoration()> decoration_;
};

PaSectionPanel::PaSectionPanel(const QString &titleKey, QWidget *content, QWidget *badge,
                               std::function<BoxDecoration()> decoration, QWidget *parent)
    : QWidget(parent)
    , content_(content)
    , badge_(badge)
    , card_(new Card(content, std::move(decoration)))
    , title_(new QLabel)
{
    // The key is part of the object name, so panels with different captions can be told apart by
    // name.
    setObjectName(QStringLiteral("paSectionPanel_") + titleKey);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(4, 0, 4, 0);
    captionRow->setSpacing(8);
    title_->setObjectName(QStringLiteral("paCardTitle"));
    // The title takes all the spare width, which pushes the badge to the right edge.
    captionRow->addWidget(title_, 1, Qt::AlignVCenter);
    if (badge_)
        captionRow->addWidget(badge_, 0, Qt::AlignVCenter | Qt::AlignRight);
    // The title and the badge have no parent from this row until it joins the column; from then on
    // the panel owns them.
    column->addLayout(captionRow);
    column->addWidget(card_);

    VyrelThemeScope::followTheme(title_, [this] {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        VyrelTextStyle style = theme.typography.step(4).withSize(10).withWeight(600).withColor(theme.colors.mutedForeground);
        style.letterSpacing = 0.2;
        title_->setFont(style.font());
        QPalette palette = title_->palette();
        palette.setColor(QPalette::WindowText, style.color);
        title_->setPalette(palette);
    });
    // titleKey is captured by value because the lambda runs again on later language changes, long
    // after the constructor's reference has ended.
    VyrelThemeScope::followLanguage(title_, [this, titleKey] { title_->setText(LabelTranslation::translateUpper(titleKey)); });
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::themeChanged, card_, [this] { card_->update(); });
}

QWidget *PaSectionPanel::card() const
{
    return card_;
}

QString PaSectionPanel::titleText() const
{
    return title_->text();
}

} // namespace features::offers
