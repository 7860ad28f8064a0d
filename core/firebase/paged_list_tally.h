#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace core {

// What a tab's controller keeps about its paged list between deliveries: whether the list has
// reached its end, the back end's count of the whole list, and when to count again. A page the
// screen asked for changes no count, nor does a change that lists the same records; a record
// added or gone may. One count runs at a time; one asked for meanwhile runs after it.
class PagedListTally {
public:
    // A new list (another query, a reload): the end and the count are forgotten. True when either
    // was known, so the screen has to be told.
    bool restart()
    {
        pageAsked_ = false;
        listed_.clear();
        const bool known = count_ || atEnd_;
        count_.reset();
        atEnd_ = false;
        return known;
    }

    // The screen asked for the next page.
    void pageAsked() { pageAsked_ = true; }

    struct Delivery {
        bool endChanged = false;
        bool countAgain = false;
    };
    // The list delivered the records `ids`, reaching its end or not.
    Delivery delivered(const QStringList &ids, bool atEnd)
    {
        Delivery delivery;
        delivery.endChanged = std::exchange(atEnd_, atEnd) != atEnd;
        QSet<QString> listed(ids.begin(), ids.end());
        const bool same = listed == listed_;
        listed_ = std::move(listed);
        delivery.countAgain = !std::exchange(pageAsked_, false) && (!same || !count_);
        return delivery;
    }

    bool atEnd() const { return atEnd_; }
    const std::optional<qint64> &count() const { return count_; }
    // True when the count changed.
    bool setCount(qint64 count) { return std::exchange(count_, count) != count; }

    // True when the caller is to run the count now; false when one runs already, which then
    // counts once more when it ends.
    bool startCount()
    {
        if (counting_) {
            countAgain_ = true;
            return false;
        }
        counting_ = true;
        return true;
    }
    // Called as each round of counting starts.
    void countRoundStarted() { countAgain_ = false; }
    // Called as a round ends: true when another round is to run, else the counting stops.
    bool countRoundEnded()
    {
        if (countAgain_)
            return true;
        counting_ = false;
        return false;
    }

private:
    std::optional<qint64> count_;
    bool atEnd_ = false;
    bool pageAsked_ = false;
    bool counting_ = false;
    bool countAgain_ = false;
    // The records listed when the count was last asked for.
    QSet<QString> listed_;
};

} // namespace core
