/*
 * Shows two price lines, one without and one with VAT, each painted by a Row with its label at the
 * left and its amount flush right. setPrices stores the raw figures and relabel turns them into
 * texts, so a change of language or of the rate setting can redo the texts without the caller
 * passing the prices again. The rate only fills a placeholder in the second label: both amounts
 * are shown as they were handed in, and nothing here works out one from the other.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/pa_price_summary_rows.h"

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/locale_number_helper.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

namespace features::offers {

namespace {
constexpr int kLabelSize = 13;
constexpr int kLabelGap = 12;
} // namespace

// One label and amount pair painted on a shared baseline: the number in the row's weight, the
// currency code after it always light.
class PaPriceSummaryRows::Row : public QWidget {
public:
    // The sizes must be set before the body runs, because the fixed height below is measured with
    // amountFont, which reads amountSize_.
    Row(int amountSize, int amountWeight, QWidget *parent)
        : QWidget(parent)
        , amountSize_(amountSize)
        , amountWeight_(amountWeight)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(amountFont(amountWeight_)).height());
        VyrelThemeScope::followTheme(this, [this] { update(); });
    }

    void setTexts(const QString &label, const QString &number, const QString &code, bool alert)
    {
        // The fields are assigned first because amount(), the width hints and the next paint all
        // read them.
        label_ = label;
        number_ = number;
        code_ = code;
        alert_ = alert;
        // The texts are painted directly and not held by child labels, so the accessible name is
        // what gives a screen reader the label and the amount.
        setAccessibleName(label + QLatin1Char(' ') + amount());
        // Both size hints depend on the amount's width, so the layout has to ask for them again;
        // update() alone would only repaint.
        updateGeometry();
        update();
    }
    QString label() const { return label_; }
    QString amount() const { return number_ + QLatin1Char(' ') + code_; }

    // The amount is counted in full and the label only gets an allowance. At the minimum width the
    // amount starts at x = 24, which leaves the label 24 - 12 = 12 px, so a narrow row shortens
    // the label and not the price.
    QSize sizeHint() const override { return QSize(amountWidth() + 120, height()); }
    QSize minimumSizeHint() const override { return QSize(amountWidth() + 24, height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VyrelColorScheme &colors = VyrelThemeScope::current().colors;
        const QColor ink = alert_ ? AppUiColorConstants::adjustmentAlertInk() : colors.foreground;
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont numberFont = amountFont(amountWeight_);
        const QFont codeFont = amountFont(200);
        // drawText with a point takes y as the baseline, so this one ascent lines up the number,
        // the code and the smaller label.
        const int baseline = QFontMetrics(numberFont).ascent();
        // The space belongs to the code and is measured in the light font; amountWidth() splits
        // the text the same way, so the hints agree with what is painted.
        const QString codeText = QLatin1Char(' ') + code_;
        const int codeWidth = QFontMetrics(codeFont).horizontalAdvance(codeText);
        const int numberWidth = QFontMetrics(numberFont).horizontalAdvance(number_);
        // The amount is laid out from the right edge. With a width of 300, a code of 30 and a
        // number of 70 it starts at 200 and the label may take 188. In a row narrower than the
        // amount it starts at 0 and the label has no room.
        const int start = std::max(0, width() - codeWidth - numberWidth);
        p.setPen(ink);
        p.setFont(numberFont);
        p.drawText(QPoint(start, baseline), number_);
        p.setFont(codeFont);
        p.drawText(QPoint(start + numberWidth, baseline), codeText);

        const QFont labelFont = VyrelThemeScope::current().typography.step(4).withSize(kLabelSize).withWeight(400).font();
        p.setFont(labelFont);
        p.setPen(colors.mutedForeground);
        const int room = std::max(0, start - kLabelGap);
        p.drawText(QPoint(0, baseline), QFontMetrics(labelFont).elidedText(label_, Qt::ElideRight, room));
    }

private:
    QFont amountFont(int weight) const
    {
        VyrelTextStyle style = VyrelThemeScope::current().typography.step(4).withSize(amountSize_).withWeight(weight);
        // The family is set after the typography step is chosen, so amounts use the AppFonts
        // family whatever the step carries; the label keeps the step's own.
        style.family = AppFonts::family();
        return style.font();
    }
    int amountWidth() const
    {
        return QFontMetrics(amountFont(amountWeight_)).horizontalAdvance(number_)
               + QFontMetrics(amountFont(200)).horizontalAdvance(QLatin1Char(' ') + code_);
    }

    int amountSize_;
    int amountWeight_;
    QString label_;
    QString number_;
    QString code_;
    bool alert_ = false;
};

PaPriceSummaryRows::PaPriceSummaryRows(int rowGap, QWidget *parent)
    : QWidget(parent)
    , exclVat_(new Row(16, 200, this))
    , inclVat_(new Row(19, 400, this))
{
    setObjectName(QStringLiteral("paPriceSummaryRows"));
    exclVat_->setObjectName(QStringLiteral("paPriceExclVat"));
    inclVat_->setObjectName(QStringLiteral("paPriceInclVat"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowGap);
    column->addWidget(exclVat_);
    column->addWidget(inclVat_);
    VyrelThemeScope::followLanguage(this, [this] { relabel(); });
    connect(&AppSettings::instance(), &AppSettings::kdvRateChanged, this, [this] { relabel(); });
}

void PaPriceSummaryRows::setPrices(const QString &currencyCode, double exclVat, double inclVat, bool isBelowCost)
{
    // relabel() takes no arguments and reads these members, so all four must be stored before it
    // runs.
    currencyCode_ = currencyCode;
    exclVatValue_ = exclVat;
    inclVatValue_ = inclVat;
    isBelowCost_ = isBelowCost;
    relabel();
}

void PaPriceSummaryRows::relabel()
{
    const QString language = LabelTranslation::currentLanguage();
    const QString rate = LocaleNumberHelper::format(language, AppSettings::instance().kdvRate(), 0);
    exclVat_->setTexts(LabelTranslation::translate(QStringLiteral("excl_vat")),
                       LocaleNumberHelper::format(language, exclVatValue_, 2), currencyCode_, isBelowCost_);
    // The translation carries a {rate} placeholder, filled with the rate formatted for the same
    // language as the amount. Both rows get the same below-cost flag, so they change colour
    // together.
    inclVat_->setTexts(LabelTranslation::translate(QStringLiteral("incl_vat")).replace(QStringLiteral("{rate}"), rate),
                       LocaleNumberHelper::format(language, inclVatValue_, 2), currencyCode_, isBelowCost_);
}

QString PaPriceSummaryRows::exclVatLabel() const { return exclVat_->label(); }
QString PaPriceSummaryRows::exclVatAmount() const { return exclVat_->amount(); }
QString PaPriceSummaryRows::inclVatLabel() const { return inclVat_->label(); }
QString PaPriceSummaryRows::inclVatAmount() const { return inclVat_->amount(); }

} // namespace features::offers
