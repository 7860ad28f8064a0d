#pragma once

#include "common/common_namespace.h"
#include "common/lists/animated_item_list_view.h"
#include "common/utils/animated_list_sync_planner.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

namespace common {

// The record list of the offers and orders screens. Given the caller's current records on every
// change, it keeps the rows in step by record identity: changed records update in place, a pure
// reordering rebuilds at once, records that leave fade out from the end towards the start, new
// ones come in at their positions, and rows arriving in an empty list appear one after another,
// 45 ms apart. Several changes within one frame cause one sync against the newest list.
template <class T>
class AppVyrelAnimatedItemList : public AnimatedItemListView {
public:
    using IdOf = std::function<QString(const T &)>;
    using RowBuilder = std::function<QWidget *(const T &, int index)>;

    AppVyrelAnimatedItemList(IdOf idOf, RowBuilder rowBuilder, QWidget *parent = nullptr)
        : AnimatedItemListView(parent)
        , idOf_(std::move(idOf))
        , rowBuilder_(std::move(rowBuilder))
    {
        scheduleAfterFrame();
    }

    void setItems(const QList<T> &items)
    {
        param_ = items;
        scheduleAfterFrame();
    }

    const QList<T> &shownItems() const { return items_; }
    bool isFilling() const { return pendingFill_.has_value(); }
    int generation() const { return generation_; }

protected:
    void afterFrame() override { syncItems(param_); }

private:
    QStringList idsOf(const QList<T> &list) const
    {
        QStringList ids;
        for (const T &item : list)
            ids << idOf_(item);
        return ids;
    }

    void syncItems(const QList<T> &next)
    {
        const QStringList nextIds = idsOf(next);
        const auto plan = AnimatedListSyncPlanner::plan(idsOf(items_), nextIds, pendingFill_);
        using Action = AnimatedListSyncPlanner::Action;
        if (plan.action == Action::ignore)
            return;
        ++generation_;
        pendingFill_.reset();
        switch (plan.action) {
        case Action::updateInPlace:
            for (int i = 0; i < next.size(); ++i) {
                if (!(next.at(i) == items_.at(i))) {
                    items_[i] = next.at(i);
                    replaceRowContent(i, rowBuilder_(items_.at(i), i));
                }
            }
            return;
        case Action::remount:
        case Action::replace:
            remountWith(next);
            return;
        case Action::animate:
        case Action::animateThenFill:
            break;
        case Action::ignore:
            return;
        }
        for (int index : plan.removals) {
            items_.removeAt(index);
            removeRow(index, true);
        }
        // Kept rows take the new data of their record.
        for (int i = 0; i < items_.size(); ++i) {
            const QString id = idOf_(items_.at(i));
            const int j = int(nextIds.indexOf(id));
            if (j >= 0 && !(next.at(j) == items_.at(i))) {
                items_[i] = next.at(j);
                replaceRowContent(i, rowBuilder_(items_.at(i), i));
            }
        }
        if (plan.action == Action::animateThenFill) {
            scheduleStaggeredPopulate(generation_, next);
            return;
        }
        for (int j : plan.insertions) {
            items_.insert(j, next.at(j));
            insertRow(j, rowBuilder_(next.at(j), j), true);
        }
    }

    void remountWith(const QList<T> &list)
    {
        pendingFill_.reset();
        items_ = list;
        QList<QWidget *> rows;
        for (int i = 0; i < list.size(); ++i)
            rows << rowBuilder_(list.at(i), i);
        remount(rows);
    }

    void scheduleStaggeredPopulate(int generation, const QList<T> &list)
    {
        pendingFill_ = idsOf(list);
        for (int i = 0; i < list.size(); ++i) {
            const T record = list.at(i);
            const int last = int(list.size()) - 1;
            QTimer::singleShot(AnimatedListSyncPlanner::fillDelayMs(i), this,
                               [this, generation, i, record, last] {
                                   if (generation != generation_)
                                       return;
                                   fillStep(i, record, last);
                               });
        }
    }

    void fillStep(int i, const T &record, int lastIndex)
    {
        if (items_.size() != i) {
            remountWith(param_);
            return;
        }
        if (i < param_.size() && idOf_(param_.at(i)) == idOf_(record)) {
            items_.append(record);
            insertRow(i, rowBuilder_(record, i), true);
            if (i == lastIndex)
                pendingFill_.reset();
            return;
        }
        pendingFill_.reset();
        syncItems(param_);
    }

    IdOf idOf_;
    RowBuilder rowBuilder_;
    QList<T> param_;
    QList<T> items_;
    std::optional<QStringList> pendingFill_;
    int generation_ = 0;
};

} // namespace common
