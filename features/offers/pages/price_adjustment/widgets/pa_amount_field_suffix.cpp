/*
 * Draws a clear button and shows it only while the watched editor has text. A click does not touch
 * the editor: it runs the onClear function given by the owner, and the button hides when the
 * editor's text really becomes empty. The editor has to exist before the suffix, whose constructor
 * reads its text.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/pa_amount_field_suffix.h"

#include "core/localization/label_translation.h"
#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace features::offers {

namespace {

constexpr int kIconSize = 18;

// `_PaClearButton`: a 32 x 32 tap area with the clear icon, announced as a button.
class PaClearButton : public QAbstractButton {
public:
    PaClearButton()
    {
        setObjectName(QStringLiteral("paClearButton"));
        setFixedSize(PriceAdjustmentConstants::kClearSlotWidth, PriceAdjustmentConstants::kClearSlotWidth);
        // A click leaves the keyboard focus where it was, so the user can go on typing in the
        // field.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        VyrelThemeScope::followLanguage(this, [this] { setAccessibleName(LabelTranslation::translate(QStringLiteral("clear"))); });
        // The icon colour is read while painting, so a repaint is enough after a theme change.
        VyrelThemeScope::followTheme(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        AppDuziva::paint(p, QRectF(rect()), KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::close), kIconSize,
                         VyrelThemeScope::current().colors.mutedForeground);
    }
};

} // namespace

PaAmountFieldSuffix::PaAmountFieldSuffix(QLineEdit *editor, std::function<void()> onClear, QWidget *parent)
    : QWidget(parent)
    , clear_(new PaClearButton)
{
    setObjectName(QStringLiteral("paAmountFieldSuffix"));
    setFocusPolicy(Qt::NoFocus);
    // The width belongs to the slot and not to the button, so hiding the button does not shift the
    // field's contents.
    setFixedWidth(PriceAdjustmentConstants::kClearSlotWidth);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(clear_, 0, Qt::AlignRight | Qt::AlignVCenter);
    connect(clear_, &QAbstractButton::clicked, this, [onClear = std::move(onClear)] {
        if (onClear)
            onClear();
    });
    const auto follow = [this, editor] { clear_->setVisible(!editor->text().isEmpty()); };
    // textChanged also fires for text set by code, unlike textEdited, so a clear coming from the
    // state hides the button too.
    connect(editor, &QLineEdit::textChanged, this, follow);
    follow();
}

} // namespace features::offers
