#pragma once

#include "features/features_namespace.h"

#include <QList>

namespace features::parameters {

// The edits the payment type and production stage lists make, each on a copy: the page writes
// the copy and keeps it only when the write went through.
class ParametersListEdits {
public:
    template <class T>
    static QList<T> appended(QList<T> list, const T &item)
    {
        list.append(item);
        return list;
    }

    // Out-of-range indices leave the list as it was.
    template <class T>
    static QList<T> replacedAt(QList<T> list, qsizetype index, const T &item)
    {
        if (index >= 0 && index < list.size())
            list[index] = item;
        return list;
    }

    template <class T>
    static QList<T> removedAt(QList<T> list, qsizetype index)
    {
        if (index >= 0 && index < list.size())
            list.removeAt(index);
        return list;
    }

    // The row taken from `oldIndex` stands at `newIndex` of the resulting list (clamped to it).
    template <class T>
    static QList<T> moved(QList<T> list, qsizetype oldIndex, qsizetype newIndex)
    {
        if (oldIndex < 0 || oldIndex >= list.size())
            return list;
        const T item = list.takeAt(oldIndex);
        list.insert(qBound(qsizetype(0), newIndex, list.size()), item);
        return list;
    }
};

} // namespace features::parameters
