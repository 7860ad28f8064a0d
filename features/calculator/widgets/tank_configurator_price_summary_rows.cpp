#include "features/calculator/widgets/tank_configurator_price_summary_rows.h"

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/widgets/configurator_text.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

namespace features::calculator {

// One label and amount pair, painted so that both share a baseline whatever their sizes.
class TankConfiguratorPriceSummaryRows::Row : public QWidget {
public:
    Row(int pixelSize, int labelWeight, int amountWeight, QWidget *parent)
        : QWidget(parent)
        , pixelSize_(pixelSize)
        , labelWeight_(labelWeight)
        , amountWeight_(amountWeight)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(font(amountWeight_)).height());
        VyrelThemeScope::followTheme(this, [this] { update(); });
    }

    void setTexts(const QString &label, const QString &amount)
    {
        if (label == label_ && amount == amount_)
            return;
        const QSize before = sizeHint();
        const int amountWidthBefore = amountWidth();
        label_ = label;
        amount_ = amount;
        setAccessibleName(label + QLatin1Char(' ') + amount);
        // The size follows the amount's shape; an amount of the same shape is only repainted.
        if (sizeHint() != before)
            updateGeometry();
        update(changedArea(amountWidthBefore));
    }
    const QString &label() const { return label_; }
    const QString &amount() const { return amount_; }

    QSize sizeHint() const override { return QSize(amountShapeWidth() + 80, height()); }
    QSize minimumSizeHint() const override { return QSize(amountShapeWidth() + 24, height()); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const VyrelColorScheme &colors = VyrelThemeScope::current().colors;
        QPainter p(this);
        backdrop_.paint(this, p);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont amountFont = font(amountWeight_);
        const QFont labelFont = font(labelWeight_);
        const QFontMetrics amountMetrics(amountFont);
        const int baseline = amountMetrics.ascent();
        const int amountWidth = this->amountWidth();
        p.setPen(colors.foreground);
        shapedAmount_.draw(p, QPointF(width() - amountWidth, baseline));
        p.setPen(colors.mutedForeground);
        // The label is cut and shaped again only when it, its room or its font changes, not
        // whenever the amount beside it is repainted.
        const int room = roomBeside(amountWidth);
        fullLabel_.set(label_, labelFont);
        if (fullLabel_.width() <= room) {
            // A new amount repaints its end of the row alone: the label is not drawn again.
            if (event->rect().left() < qCeil(fullLabel_.width()) + inkReach())
                fullLabel_.draw(p, QPointF(0, baseline));
            return;
        }
        if (label_ != elidedLabel_ || room != elidedRoom_ || labelFont != shapedLabel_.font()) {
            elidedLabel_ = label_;
            elidedRoom_ = room;
            shapedLabel_.set(QFontMetrics(labelFont).elidedText(label_, Qt::ElideRight, room), labelFont);
        }
        shapedLabel_.draw(p, QPointF(0, baseline));
    }

private:
    int roomBeside(int amountWidth) const { return qMax(0, width() - amountWidth - 12); }
    // How far a text's glyphs may reach past its advances.
    int inkReach() const { return pixelSize_; }

    // What a new amount changes: the row's end under the amounts before and after, while the
    // label beside them is the one drawn last, whole in the room both leave it. Else the row.
    QRect changedArea(int amountWidthBefore) const
    {
        const int widest = qMax(amountWidth(), amountWidthBefore);
        if (fullLabel_.text() != label_ || fullLabel_.font() != font(labelWeight_)
            || fullLabel_.width() > roomBeside(widest))
            return rect();
        const int left = width() - widest - inkReach();
        return QRect(left, 0, width() - left, height()) & rect();
    }

    QFont font(int weight) const
    {
        return VyrelThemeScope::current().typography.step(4).withSize(pixelSize_).withWeight(weight).font();
    }

    // Measured once per amount and font: a layout pass asks for the hints several times, and each
    // measure shapes the text again.
    int amountWidth() const
    {
        measure();
        return measuredWidth_;
    }
    // The widest amount of the same shape: what the hints follow, so a new amount of the same
    // shape leaves the card's layout as it was.
    int amountShapeWidth() const
    {
        measure();
        return measuredShapeWidth_;
    }
    void measure() const
    {
        const QFont amountFont = font(amountWeight_);
        if (amount_ != measuredAmount_ || amountFont != measuredFont_) {
            measuredAmount_ = amount_;
            measuredFont_ = amountFont;
            shapedAmount_.set(amount_, amountFont);
            measuredWidth_ = qRound(shapedAmount_.width());
            measuredShapeWidth_ = qMax(measuredWidth_, qCeil(figureShapeWidth(amountFont, amount_)));
        }
    }

    int pixelSize_;
    int labelWeight_;
    int amountWeight_;
    QString label_;
    QString amount_;
    mutable QString measuredAmount_;
    mutable QFont measuredFont_;
    mutable int measuredWidth_ = 0;
    mutable int measuredShapeWidth_ = 0;
    mutable ShapedLine shapedAmount_;
    CardBackdrop backdrop_;
    ShapedLine fullLabel_;
    QString elidedLabel_;
    int elidedRoom_ = -1;
    ShapedLine shapedLabel_;
};

TankConfiguratorPriceSummaryRows::TankConfiguratorPriceSummaryRows(bool compact, QWidget *parent)
    : QWidget(parent)
    , exclVat_(new Row(16, 400, 500, this))
    , inclVat_(new Row(19, 500, 700, this))
{
    exclVat_->setObjectName(QStringLiteral("priceExclVat"));
    inclVat_->setObjectName(QStringLiteral("priceInclVat"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(compact ? 4 : 2);
    column->addWidget(exclVat_);
    column->addWidget(inclVat_);
}

void TankConfiguratorPriceSummaryRows::setAmounts(std::optional<double> exclVat,
                                                  std::optional<double> inclVat,
                                                  const QString &currencyCode,
                                                  const QString &languageCode)
{
    const auto amount = [&](std::optional<double> value) -> QString {
        if (!value)
            return QStringLiteral("-");
        return LocaleNumberHelper::format(languageCode, *value, 2) + QLatin1Char(' ') + currencyCode;
    };
    const QString rate = LocaleNumberHelper::format(languageCode, AppSettings::instance().kdvRate(), 0);
    exclVat_->setTexts(LabelTranslation::translate(QStringLiteral("excl_vat")), amount(exclVat));
    inclVat_->setTexts(LabelTranslation::translate(QStringLiteral("incl_vat")).replace(QStringLiteral("{rate}"), rate),
                       amount(inclVat));
}

QString TankConfiguratorPriceSummaryRows::exclVatLabel() const { return exclVat_->label(); }
QString TankConfiguratorPriceSummaryRows::exclVatAmount() const { return exclVat_->amount(); }
QString TankConfiguratorPriceSummaryRows::inclVatLabel() const { return inclVat_->label(); }
QString TankConfiguratorPriceSummaryRows::inclVatAmount() const { return inclVat_->amount(); }

} // namespace features::calculator
