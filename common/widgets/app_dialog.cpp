/*
 * Builds a message dialog and pushes it onto a navigator, returning the future that will carry the
 * answer. The route is given a builder rather than a finished body, because the actions need the
 * route in order to close it. The body stacks title, message and, if there are any, the actions,
 * which a private wrapping layout places in right-aligned lines. That layout measures and places
 * through one routine, so the height it reports matches the lines it produces.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_dialog.h"

#include "common/widgets/vyrel_button.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace common {

namespace {

// Actions in rows aligned to the end, 8 px apart in both directions, wrapping when narrow.
class WrapRow : public QLayout {
public:
    explicit WrapRow(QWidget *parent)
        : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    // A layout owns its items, though not their widgets. takeAt(0) returns null once the list is
    // empty, which ends the loop.
    ~WrapRow() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { items_.append(item); }
    int count() const override { return items_.size(); }
    // value() gives null for an index out of range, which Qt relies on when it walks a layout.
    QLayoutItem *itemAt(int i) const override { return items_.value(i); }
    QLayoutItem *takeAt(int i) override
    {
        return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), true); }
    // The preferred size puts everything on one line: widths 90 and 90 give 188 with the gap.
    QSize sizeHint() const override
    {
        int w = 0;
        int h = 0;
        for (QLayoutItem *item : items_) {
            w += item->sizeHint().width() + (w ? kGap : 0);
            h = qMax(h, item->sizeHint().height());
        }
        return QSize(w, h);
    }
    // The zero minimum width lets the dialog become narrower than one full line; the items then
    // wrap.
    QSize minimumSize() const override { return QSize(0, sizeHint().height()); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, false);
    }

private:
    static constexpr int kGap = 8;

    // Breaks the items into lines, then places each line unless only measuring, and returns the
    // total height. In a width of 200, items 90, 90 and 60 wide give a line of 188 and a second
    // line of 60, since 188 + 8 + 60 is too wide.
    int arrange(const QRect &rect, bool measureOnly) const
    {
        QList<QList<QLayoutItem *>> lines(1);
        int lineWidth = 0;
        for (QLayoutItem *item : items_) {
            const int w = item->sizeHint().width();
            // The check for an empty line keeps an item wider than the whole row on a line of its
            // own, instead of leaving a blank line before it.
            if (!lines.last().isEmpty() && lineWidth + kGap + w > rect.width()) {
                lines.append(QList<QLayoutItem *>());
                lineWidth = 0;
            }
            lineWidth += (lines.last().isEmpty() ? 0 : kGap) + w;
            lines.last().append(item);
        }
        int y = rect.y();
        for (const auto &line : lines) {
            int width = 0;
            int height = 0;
            for (QLayoutItem *item : line) {
                width += item->sizeHint().width() + (width ? kGap : 0);
                height = qMax(height, item->sizeHint().height());
            }
            // QRect::right() is x + width - 1, hence the + 1. A line of 188 in a row of 200 starts
            // at 12.
            int x = rect.right() + 1 - width;
            if (!measureOnly) {
                for (QLayoutItem *item : line) {
                    const QSize s = item->sizeHint();
                    item->setGeometry(QRect(x, y + (height - s.height()) / 2, s.width(), s.height()));
                    x += s.width() + kGap;
                }
            }
            y += height + kGap;
        }
        // Takes off the gap added after the last line: two lines of 32 give 72. With no items
        // there is still one empty line, and the result is 0.
        return y - rect.y() - kGap;
    }

    QList<QLayoutItem *> items_;
};

} // namespace

QWidget *AppDialog::buildBody(const QString &title, const QString &message,
                              const QList<QWidget *> &actions)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    // Created without a parent, so whoever receives the body has to take ownership.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(0);

    auto *titleLabel = new QLabel(
        LabelTranslation::toUpperLocale(title, LabelTranslation::currentLanguage()), body);
    titleLabel->setObjectName(QStringLiteral("appDialogTitle"));
    VyrelTextStyle titleStyle = theme.typography.large();
    titleLabel->setFont(titleStyle.font());
    titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.foreground.name()));
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addSpacing(12);

    auto *messageLabel = new QLabel(message, body);
    messageLabel->setObjectName(QStringLiteral("appDialogMessage"));
    messageLabel->setFont(theme.typography.p().font());
    messageLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.colors.mutedForeground.name()));
    messageLabel->setWordWrap(true);
    column->addWidget(messageLabel);

    if (!actions.isEmpty()) {
        column->addSpacing(16);
        auto *row = new QWidget(body);
        auto *wrap = new WrapRow(row);
        // addWidget() also makes the row the parent of each action.
        for (QWidget *action : actions)
            wrap->addWidget(action);
        column->addWidget(row);
        makePrimaryActionDefault(actions, body);
    }
    return body;
}

QFuture<QVariant> AppDialog::show(QWidget *context, const QString &title, const QString &message,
                                  ActionsBuilder actions)
{
    // Without a context, or when no navigator is found for it, the service's navigator is used.
    AppNavigator *navigator = context ? AppNavigator::of(context) : NavigationService::navigator();
    if (!navigator)
        navigator = NavigationService::navigator();
    // Captured by value, so the builder does not depend on show()'s arguments still being alive
    // when it runs.
    auto *route = new VyrelDialogRoute([title, message, actions](VyrelDialogRoute *r) {
        return buildBody(title, message, actions ? actions(r) : QList<QWidget *>{});
    });
    if (!navigator) {
        // With nowhere to push the route, its future is taken before the route is deleted; a
        // QFuture holds its own reference to the shared state.
        QFuture<QVariant> result = route->result();
        delete route;
        return result;
    }
    return navigator->push(route);
}

} // namespace common
