#pragma once

#include <QtCore/qproperty.h>

namespace core {

// Changes several observable values as one step: bindings and change signals run once, after
// the last of them, so no reader ever sees a mix of old and new values.
class PropertyUpdateGroup {
public:
    PropertyUpdateGroup() { Qt::beginPropertyUpdateGroup(); }
    ~PropertyUpdateGroup() { Qt::endPropertyUpdateGroup(); }

    PropertyUpdateGroup(const PropertyUpdateGroup &) = delete;
    PropertyUpdateGroup &operator=(const PropertyUpdateGroup &) = delete;
};

} // namespace core
