/*
 * Stretches a content widget over the overlay and keeps a round button in its lower right corner.
 * The scroller's bar drives the state: onScroll compares its value with the threshold and, on a
 * crossing, fades the button in or out through one animation. A press starts a second animation
 * that moves the same bar, so the button fades out again through the same path once the value
 * falls to the threshold.
 */
#include "common/common_namespace.h"
#include "common/lists/app_vyrel_scroll_to_top_overlay.h"

#include "common/widgets/app_keyboard_button.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

namespace common {

namespace {

constexpr char32_t kArrowUp = 0xF05D; // the toolkit's upward arrow

class ScrollToTopButton : public AppKeyboardButton {
public:
    ScrollToTopButton()
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        const QString label = LabelTranslation::translateTitleCase(QStringLiteral("scroll_to_top"));
        setAccessibleName(label);
        setToolTip(label);
    }

    qreal appearance = 0; // 0 hidden .. 1 shown

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto &colors = VyrelThemeScope::current().colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(appearance);
        // Grows from 85 % to full size with the fade: at appearance 0.5 the scale is 0.925.
        const qreal scale = 0.85 + 0.15 * appearance;
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale, scale);
        p.setPen(Qt::NoPen);
        p.setBrush(AppUiColorConstants::scrollToTopShadow());
        p.drawEllipse(QPointF(0, 1.5), 20.5, 20.5);
        p.setBrush(isDown() ? colors.primary.darker(115) : colors.primary);
        p.drawEllipse(QPointF(0, 0), 20, 20);
        AppDuziva::paint(p, QRectF(-11, -11, 22, 22), AppIconData::builtin(kArrowUp), 22,
                         colors.primaryForeground);
    }
};

} // namespace

AppVyrelScrollToTopOverlay::AppVyrelScrollToTopOverlay(QWidget *content,
                                                       QAbstractScrollArea *scroller,
                                                       QWidget *parent)
    : QWidget(parent)
    , content_(content)
    , scroller_(scroller)
    , button_(new ScrollToTopButton)
    , appearance_(new QVariantAnimation(this))
    , scroll_(new QVariantAnimation(this))
{
    // No layout holds these two; resizeEvent and placeButton set their geometry.
    content_->setParent(this);
    button_->setParent(this);
    button_->hide();
    appearance_->setDuration(200);
    connect(appearance_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        static_cast<ScrollToTopButton *>(button_)->appearance = value.toReal();
        // Tied to the animated value, not to visible_, so the button stays on screen until its
        // fade-out reaches 0.
        button_->setVisible(value.toReal() > 0);
        button_->update();
    });
    scroll_->setDuration(350);
    scroll_->setEasingCurve(QEasingCurve::OutCubic);
    connect(scroll_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        scroller_->verticalScrollBar()->setValue(value.toInt());
    });
    connect(scroller_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &AppVyrelScrollToTopOverlay::onScroll);
    connect(button_, &QAbstractButton::clicked, this, &AppVyrelScrollToTopOverlay::scrollToTop);
}

void AppVyrelScrollToTopOverlay::onScroll(int value)
{
    const bool visible = value > kThreshold;
    // Scrolling on one side of the threshold ends here, so the fade is not restarted at each step.
    // A value of 128 still counts as hidden, 129 as shown.
    if (visible == visible_)
        return;
    visible_ = visible;
    // Hidden, the button lets presses through to the list.
    button_->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    // The fade starts from the opacity on screen, so a turn in mid-fade, say at 0.4, does not
    // jump. The stop comes first because start() does nothing on a running animation.
    appearance_->stop();
    appearance_->setStartValue(static_cast<ScrollToTopButton *>(button_)->appearance);
    appearance_->setEndValue(visible ? 1.0 : 0.0);
    appearance_->start();
}

void AppVyrelScrollToTopOverlay::scrollToTop()
{
    QScrollBar *bar = scroller_->verticalScrollBar();
    scroll_->stop();
    scroll_->setStartValue(bar->value());
    scroll_->setEndValue(bar->minimum());
    scroll_->start();
}

void AppVyrelScrollToTopOverlay::placeButton()
{
    // In an overlay of 400 x 600 px the 40 px button goes to (348, 548).
    button_->move(width() - 12 - button_->width(), height() - 12 - button_->height());
    button_->raise();
}

void AppVyrelScrollToTopOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    content_->setGeometry(rect());
    placeButton();
}

} // namespace common
