#pragma once

#include "features/features_namespace.h"

#include <QList>

#include <vector>

namespace features::reporting {

// Records counted where they are kept: the back end counts a period from the records it keeps
// decoded, and copying a period's thousands of offers into a list cost as much as counting them.
template<typename T>
using RecordRefs = std::vector<const T *>;

template<typename T>
RecordRefs<T> refsOf(const QList<T> &records)
{
    RecordRefs<T> refs;
    refs.reserve(size_t(records.size()));
    for (const T &record : records)
        refs.push_back(&record);
    return refs;
}

} // namespace features::reporting
