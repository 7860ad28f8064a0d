/*
 * Lays out one label/value row and picks the behaviour of its value when it is built: pressed to
 * dial, selectable with a copy menu, or plain text. Dialing wins over selecting. Presses and keys
 * on a dialable value end in dial(), and the menu entry ends in copyValue(); both report through a
 * snack bar. Theme changes recolour both labels through applyColors(), while an application-wide
 * event filter clears the selection when the user presses elsewhere.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/offer_detail_info_row_widget.h"

#include "common/services/contact_phone_dial_service.h"
#include "common/widgets/app_elided_label.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace features::offers {

namespace {

constexpr int kEdgeExtra = 4;
constexpr int kVerticalPadding = 10;

// Must stay the same style as the one OfferDetailSectionCard::resolveLabelWidth() measures with; a
// larger font here would make labels outgrow their fixed column and be elided.
QFont labelFont()
{
    return VyrelThemeScope::current().typography.step(4).withSize(12).withWeight(400).font();
}

QFont valueFont(bool emphasized)
{
    VyrelTextStyle style = VyrelThemeScope::current().typography.step(4).withSize(emphasized ? 14 : 13)
                               .withWeight(emphasized ? 700 : 500);
    style.lineHeight = 1.25;
    return style.font();
}

// The value of a dialable row: pressing it, or Enter while it has the focus, dials.
class DialValueLabel : public QLabel {
public:
    DialValueLabel(const QString &text, std::function<void()> onPress)
        : QLabel(text)
        , onPress_(std::move(onPress))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Dialing waits for the release and needs it inside the label, so dragging off before
        // letting go cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            onPress_();
            return;
        }
        QLabel::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            onPress_();
            return;
        }
        QLabel::keyPressEvent(event);
    }

private:
    std::function<void()> onPress_;
};

// A selectable value gives up the focus (and its selection) when a press lands elsewhere.
class FocusDropper : public QObject {
public:
    explicit FocusDropper(QLabel *label)
        : QObject(label)
        , label_(label)
    {
        // The filter sits on the application because the presses it looks for land on other
        // widgets. Being a child of the label, it is destroyed with it, and Qt then drops the
        // filter.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && label_->hasFocus()) {
            auto *target = qobject_cast<QWidget *>(watched);
            // The application filter also sees events for objects that are not widgets; those give
            // a null target and are skipped. Presses inside a menu are spared too, so that using
            // the copy menu does not clear the selection.
            if (target && target != label_ && !label_->isAncestorOf(target)
                && !qobject_cast<QMenu *>(target->window())) {
                label_->setSelection(0, 0);
                label_->clearFocus();
            }
        }
        // The press is only observed; returning true would keep it from the widget it was meant
        // for.
        return false;
    }

private:
    QLabel *label_;
};

} // namespace

OfferDetailInfoRowWidget::OfferDetailInfoRowWidget(const OfferDetailInfoRow &row, int labelWidth,
                                                   bool isFirst, bool isLast, QWidget *parent)
    : QWidget(parent)
    , row_(row)
    , canDial_(row.dialNumber.has_value() && ContactPhoneDialService::canDial(*row.dialNumber))
{
    setObjectName(QStringLiteral("offerDetailInfoRow"));
    setMinimumHeight(kMinHeight);
    auto *line = new QHBoxLayout(this);
    // The first row gets 10 + 4 = 14 px above and the last 14 px below; a single row gets both,
    // and a middle row keeps 10 px on either side.
    line->setContentsMargins(16, kVerticalPadding + (isFirst ? kEdgeExtra : 0), 16,
                             kVerticalPadding + (isLast ? kEdgeExtra : 0));
    line->setSpacing(kGap);

    label_ = new AppElidedLabel(row.label);
    label_->setObjectName(QStringLiteral("offerDetailInfoLabel"));
    label_->setFont(labelFont());
    label_->setFixedWidth(labelWidth);
    label_->setAccessibleName(row.label);
    line->addWidget(label_, 0, Qt::AlignTop);

    // A dialable value ignores the row's selectable flag, since a press on it already means
    // dialing.
    if (canDial_) {
        value_ = new DialValueLabel(row.value, [this] { dial(); });
    } else {
        value_ = new QLabel(row.value);
        if (row.selectable) {
            value_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            // Focus comes by click and not by Tab. FocusDropper depends on it: it acts only while
            // the label has the focus.
            value_->setFocusPolicy(Qt::ClickFocus);
            value_->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(value_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
                auto *menu = new QMenu(value_);
                // popup() returns at once and no pointer to the menu is kept, so the menu deletes
                // itself when it closes.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                QAction *copy = menu->addAction(LabelTranslation::translate(QStringLiteral("copy")));
                connect(copy, &QAction::triggered, this, [this] { copyValue(); });
                menu->popup(value_->mapToGlobal(at));
            });
            new FocusDropper(value_);
        }
    }
    value_->setObjectName(QStringLiteral("offerDetailInfoValue"));
    value_->setFont(valueFont(row.emphasized));
    value_->setWordWrap(true);
    value_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    value_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(value_, 1, Qt::AlignTop);

    VyrelThemeScope::followTheme(this, [this] { applyColors(); });
}

bool OfferDetailInfoRowWidget::isValueSelectable() const
{
    // Asks the label instead of the row's flag, so a dialable row marked selectable still answers
    // false.
    return value_->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
}

void OfferDetailInfoRowWidget::applyColors()
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QPalette labelPalette = label_->palette();
    labelPalette.setColor(QPalette::WindowText, theme.colors.mutedForeground);
    label_->setPalette(labelPalette);
    const QColor ink = row_.emphasized || canDial_ ? AppUiColorConstants::accentInk(theme.isDark())
                                                   : theme.colors.foreground;
    // Both text roles get the same ink, so the value's colour does not depend on which of them the
    // label paints with.
    QPalette valuePalette = value_->palette();
    valuePalette.setColor(QPalette::WindowText, ink);
    valuePalette.setColor(QPalette::Text, ink);
    value_->setPalette(valuePalette);
}

void OfferDetailInfoRowWidget::dial()
{
    // dial() is public, and the number below is dereferenced without another check; canDial_
    // guarantees that it is present.
    if (!canDial_)
        return;
    // The row may be destroyed while the dialer is being launched, so it is checked through a
    // guarded pointer before the message is shown on it.
    QPointer<OfferDetailInfoRowWidget> self(this);
    const bool opened = ContactPhoneDialService::launchDialer(*row_.dialNumber);
    if (!opened && self && self->isVisible())
        AppSnackBar::show(self, LabelTranslation::translate(QStringLiteral("contact_phone_dial_unavailable")),
                          AppSnackBarType::alert);
}

void OfferDetailInfoRowWidget::copyValue()
{
    QGuiApplication::clipboard()->setText(row_.value);
    // The clipboard is filled in either case; only the confirmation needs a visible row.
    if (isVisible())
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("error_dialog_copied")),
                          AppSnackBarType::info);
}

} // namespace features::offers
