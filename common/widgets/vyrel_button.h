#pragma once

#include "common/common_namespace.h"
#include "ui/theme/app_icon_data.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

namespace common {

class AppCircularProgress;

// The kit's button. A button without a press action is disabled: there is no other way to
// disable one. The look comes from the current kit theme; a style delta may override the
// shape, the colours and the content box.
class VyrelButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Variant { primary, outline, ghost };

    // Overrides applied on top of the variant's look, for every state alike.
    struct StyleDelta {
        std::optional<qreal> radius;
        std::optional<QColor> borderColor;
        std::optional<qreal> borderWidth;
        std::optional<QColor> foreground; // label, icon and spinner
        std::optional<qreal> contentHeight;
        std::optional<qreal> horizontalInset;
    };

    VyrelButton(Variant variant, const QString &text, std::function<void()> onPressed,
                QWidget *parent = nullptr);

    Variant variant() const { return variant_; }
    void setOnPressed(std::function<void()> onPressed);
    bool hasPressAction() const { return onPressed_ && !busy_; }
    void setLeadingIcon(std::optional<AppIconData> icon, qreal size = 18);
    std::optional<AppIconData> leadingIcon() const { return busy_ ? std::nullopt : icon_; }
    // The label is the text of a translation key and follows the language.
    void setLabelKey(const QString &key);
    void setStyleDelta(const StyleDelta &delta);
    const StyleDelta &styleDelta() const { return delta_; }
    // Expanded buttons take the full width and spread their content; others hug it.
    void setExpanded(bool expanded);
    // While loading the icon is dropped and the label is replaced by a 16 px spinner.
    void setLoading(bool loading, const QColor &spinnerColor = QColor());
    bool isLoading() const { return loading_; }
    // While busy the button keeps its press action and icon but takes no presses and shows no
    // icon. Its spinner (in the label's colour unless given one) stands in place of the label,
    // or, with a waiting text (a translation key; it needs a label key), before that text.
    void setBusy(bool busy, const QString &waitingTextKey = QString(), const QColor &spinnerColor = QColor());
    bool isBusy() const { return busy_; }
    AppCircularProgress *spinner() const { return spinner_; }

    qreal contentHeight() const;
    qreal horizontalInset() const;
    qreal radius() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void refreshEnabled();
    void relabel();
    void placeSpinner();
    bool showsWaitingText() const { return busy_ && !waitingTextKey_.isEmpty(); }
    QColor foregroundColor() const;

    Variant variant_;
    std::function<void()> onPressed_;
    std::optional<AppIconData> icon_;
    qreal iconSize_ = 18;
    StyleDelta delta_;
    bool expanded_ = false;
    bool loading_ = false;
    bool busy_ = false;
    QString labelKey_;
    QString waitingTextKey_;
    // A busy spinner given no colour takes the label's, also after a theme switch.
    bool spinnerFollowsLabel_ = false;
    bool hovered_ = false;
    bool keyboardFocus_ = false;
    AppCircularProgress *spinner_ = nullptr;
};

// Makes the first filled (primary) button among `actions` the one Enter presses within `form`:
// a sheet's or a dialog's answer. Outline and ghost actions (cancel, close) never are.
void makePrimaryActionDefault(const QList<QWidget *> &actions, QWidget *form);

} // namespace common
