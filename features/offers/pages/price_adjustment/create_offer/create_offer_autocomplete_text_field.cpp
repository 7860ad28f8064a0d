/*
 * Adds a floating suggestion list to a text field. Typing, gaining focus or new options lead to
 * recompute, which stores the matches in pending_ and schedules one deferred update; applyPending
 * then shows, refills or hides the list. The list is a child of the window so that it can float
 * over the page, which is why its position must be recalculated when the surroundings move, resize
 * or scroll. Choosing a suggestion writes the text back under a flag that keeps the list from
 * reopening.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_autocomplete_text_field.h"

#include "common/inputs/vyrel_field_frame.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_suggestion_list.h"
#include "features/offers/pages/price_adjustment/create_offer/offer_customer_suggestions.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace features::offers {

namespace {
constexpr int kListGap = 4;
}

CreateOfferAutocompleteTextField::CreateOfferAutocompleteTextField(CreateOfferTextField::Options options,
                                                                   QStringList suggestionOptions,
                                                                   std::function<void(const QString &)> onSelected,
                                                                   QWidget *parent)
    : QWidget(parent)
    , options_(std::move(suggestionOptions))
    , onSelected_(std::move(onSelected))
{
    setObjectName(QStringLiteral("CreateOfferAutocomplete"));
    input_ = new CreateOfferTextField(std::move(options));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(input_);
    // Focus changes happen on the inner editor, not on this widget, so they have to be watched
    // there.
    field()->editor()->installEventFilter(this);
    // The signal is passed on for every text change, but suggestions are recomputed only for
    // changes made in the focused editor. Text set from code while the focus is elsewhere, or by
    // choose, opens no list.
    connect(input_, &CreateOfferTextField::textChanged, this, [this](const QString &text) {
        if (!applyingChoice_ && field()->editor()->hasFocus())
            recompute();
        Q_EMIT textChanged(text);
    });
}

CreateOfferAutocompleteTextField::~CreateOfferAutocompleteTextField()
{
    // The list lives in the window, outside this field's children.
    delete list_.data();
}

// An unchanged list returns early. Without focus the new options are only stored, and the next
// focus brings them into use.
void CreateOfferAutocompleteTextField::setOptions(const QStringList &options)
{
    if (options == options_)
        return;
    options_ = options;
    if (field()->editor()->hasFocus())
        recompute();
}

QStringList CreateOfferAutocompleteTextField::shownSuggestions() const
{
    return list_ && list_->isVisible() ? list_->suggestions() : QStringList();
}

// Serves two kinds of watched objects: the editor for its focus, and the ancestors for their moves
// and resizes. Events are passed on to the base and not consumed here.
bool CreateOfferAutocompleteTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == field()->editor()) {
        if (event->type() == QEvent::FocusIn) {
            recompute();
        } else if (event->type() == QEvent::FocusOut) {
            // Empty pending suggestions make the deferred update hide the list.
            pending_.clear();
            scheduleUpdate();
        }
    } else if (list_ && list_->isVisible()
               && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeList();
    }
    return QWidget::eventFilter(watched, event);
}

void CreateOfferAutocompleteTextField::recompute()
{
    if (options_.isEmpty())
        return;
    const QStringList next = OfferCustomerSuggestions::filterOptions(options_, text());
    // Equal suggestions need no work unless an update is already waiting. In that case pending_
    // may hold an older result and must be overwritten, even if the list shows the right rows now.
    if (next == shownSuggestions() && !updateScheduled_)
        return;
    pending_ = next;
    scheduleUpdate();
}

// Several requests in one pass of the event loop collapse into one: a focus change followed by a
// text change runs applyPending once, with the latest pending_.
void CreateOfferAutocompleteTextField::scheduleUpdate()
{
    if (updateScheduled_)
        return;
    updateScheduled_ = true;
    QTimer::singleShot(0, this, [this] { applyPending(); });
}

void CreateOfferAutocompleteTextField::applyPending()
{
    updateScheduled_ = false;
    // The focus is tested again because it may have left between scheduling and this call.
    if (pending_.isEmpty() || !field()->editor()->hasFocus()) {
        hideList();
        return;
    }
    // Created on first need, when the field already sits in its window. The QPointer turns null if
    // the window deletes the list first, so a new one can be made.
    if (!list_) {
        list_ = new CreateOfferSuggestionList([this](const QString &value) { choose(value); }, window());
        watchScrollAncestors();
    }
    list_->setSuggestions(pending_);
    placeList();
    list_->show();
    list_->raise();
}

void CreateOfferAutocompleteTextField::hideList()
{
    pending_.clear();
    if (list_) {
        list_->hide();
        list_->setSuggestions({});
    }
}

// Works in the coordinates of the list's parent. With a frame 40 high whose top is at y 100, the
// list starts at y 144, which is 100 + 40 + the gap of 4, and takes the frame's width.
void CreateOfferAutocompleteTextField::placeList()
{
    if (!list_)
        return;
    QWidget *host = list_->parentWidget();
    const QWidget *box = field()->frame();
    const QPoint below = box->mapTo(host, QPoint(0, box->height() + kListGap));
    list_->setGeometry(QRect(below, QSize(box->width(), list_->preferredHeight())));
}

// Runs once per field and covers the ancestors present at that moment, up to the top-level window.
void CreateOfferAutocompleteTextField::watchScrollAncestors()
{
    if (watchingScroll_)
        return;
    watchingScroll_ = true;
    // The field moves inside scrolling pages without a move event of its own.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
                if (list_ && list_->isVisible())
                    placeList();
            });
        }
        w->installEventFilter(this);
    }
}

// The order matters: the flag must be set while the text changes, since the editor may still have
// the focus and would reopen the list. The action runs after the text is in place, and the focus
// is dropped last.
void CreateOfferAutocompleteTextField::choose(const QString &suggestion)
{
    hideList();
    applyingChoice_ = true;
    setText(suggestion);
    field()->editor()->setCursorPosition(int(suggestion.size()));
    applyingChoice_ = false;
    if (onSelected_)
        onSelected_(suggestion);
    field()->editor()->clearFocus();
}

} // namespace features::offers
