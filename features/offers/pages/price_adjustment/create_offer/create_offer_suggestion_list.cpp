/*
 * Shows suggestions as a scrolling column of clickable rows inside a rounded card that it paints
 * itself. setSuggestions rebuilds the rows and fits the card's height to them; a click on a row
 * hands its text to the selection callback. The card's background comes from paintEvent, while
 * resizeEvent fits the scroll area inside its edge and cuts the corners. Width and position are
 * left to the owner.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_suggestion_list.h"

#include "common/widgets/app_vyrel_item_ripple_constants.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::offers {

namespace {

constexpr qreal kRadius = 12;
constexpr int kRowSideInset = 14;

// A flat text button that draws itself completely: press or hover tint first, then the text, then
// the divider.
class SuggestionRow : public QAbstractButton {
public:
    SuggestionRow(const QString &text, bool last)
        : last_(last)
    {
        setText(text);
        setObjectName(QStringLiteral("createOfferSuggestionRow"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(CreateOfferSuggestionList::kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(VyrelThemeScope::current().typography.step(4).withSize(14).font());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const VyrelColorScheme &colors = VyrelThemeScope::current().colors;
        // A pressed row is usually under the mouse as well, so the press is tested first to let
        // its tint win.
        if (isDown())
            p.fillRect(rect(), AppVyrelItemRippleConstants::splashColor(colors.foreground));
        else if (underMouse())
            p.fillRect(rect(), AppVyrelItemRippleConstants::hoverColor(colors.foreground));
        p.setFont(font());
        p.setPen(colors.foreground);
        const QRect textBox = rect().adjusted(kRowSideInset, 0, -kRowSideInset, 0);
        // Text wider than the box between the two 14 px insets is cut with an ellipsis; the click
        // still delivers the full suggestion.
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
        // The divider starts at the text's left edge and runs to the right edge of the row. The
        // last row has none, as nothing follows it.
        if (!last_) {
            p.fillRect(QRect(kRowSideInset, height() - 1, width() - kRowSideInset, 1),
                       AppUiColorConstants::groupedListDivider(VyrelThemeScope::isDark()));
        }
    }

private:
    bool last_;
};

} // namespace

CreateOfferSuggestionList::CreateOfferSuggestionList(std::function<void(const QString &)> onSelected, QWidget *parent)
    : QWidget(parent)
    , onSelected_(std::move(onSelected))
    , scroll_(new QScrollArea(this))
    , content_(new QWidget)
    , column_(new QVBoxLayout(content_))
{
    setObjectName(QStringLiteral("createOfferSuggestionList"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The backgrounds of the viewport, the scroll area and the content are all switched off so
    // that the card painted beneath them shows through.
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    content_->setAutoFillBackground(false);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // The stretch stays behind the rows, which are inserted before it, and takes up spare height
    // so that they keep to the top.
    column_->addStretch(1);
    scroll_->setWidget(content_);
    // Row and card colours are read at paint time, so a repaint is enough when the theme changes.
    VyrelThemeScope::followTheme(this, [this] { update(); });
}

void CreateOfferSuggestionList::setSuggestions(const QStringList &suggestions)
{
    // An unchanged list keeps its rows and its scroll position. An empty list has no rows, so it
    // passes on to the resize below.
    if (suggestions == suggestions_ && !rows_.isEmpty())
        return;
    suggestions_ = suggestions;
    // Deleting a row also takes it out of column_, which leaves just the stretch, so index i below
    // is again each row's place.
    qDeleteAll(rows_);
    rows_.clear();
    for (int i = 0; i < suggestions_.size(); ++i) {
        auto *row = new SuggestionRow(suggestions_.at(i), i == suggestions_.size() - 1);
        const QString value = suggestions_.at(i);
        connect(row, &QAbstractButton::clicked, this, [this, value] {
            if (onSelected_)
                onSelected_(value);
        });
        column_->insertWidget(i, row);
        rows_.append(row);
    }
    resize(width(), preferredHeight());
}

int CreateOfferSuggestionList::preferredHeight() const
{
    // The extra 2 px make up for the 1 px inset above and below the scroll area. Three rows give 3
    // * 40 + 2 = 122; five would give 202 and are capped at 200, so the list scrolls.
    return std::min(kMaxHeight, int(suggestions_.size()) * kRowHeight + 2);
}

void CreateOfferSuggestionList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BoxDecoration decoration = AppUiColorConstants::cardDecoration(VyrelThemeScope::isDark());
    decoration.radius = kRadius;
    decoration.paint(p, QRectF(rect()));
}

void CreateOfferSuggestionList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // One pixel is left free on each side so that the rows don't cover the card's painted edge.
    scroll_->setGeometry(rect().adjusted(1, 1, -1, -1));
    QPainterPath corners;
    corners.addRoundedRect(QRectF(scroll_->rect()), kRadius - 1, kRadius - 1);
    // The mask keeps row tints from spilling over the rounded corners; its radius is 11, one less
    // than the card's because it sits 1 px inside. A mask doesn't follow the widget's size, so it
    // is rebuilt on each resize.
    scroll_->setMask(QRegion(corners.toFillPolygon().toPolygon()));
}

} // namespace features::offers
