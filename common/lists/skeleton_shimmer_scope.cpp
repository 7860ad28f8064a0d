/*
 * Wraps a child in a widget that owns one endlessly looping animation, which descendants find by
 * walking up their parents.
 */
#include "common/common_namespace.h"
#include "common/lists/skeleton_shimmer_scope.h"

#include <QVBoxLayout>
#include <QVariantAnimation>

namespace common {

SkeletonShimmerScope::SkeletonShimmerScope(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , controller_(new QVariantAnimation(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    controller_->setStartValue(0.0);
    controller_->setEndValue(1.0);
    controller_->setDuration(kCycleMs);
    controller_->setLoopCount(-1);
    controller_->start();
}

QVariantAnimation *SkeletonShimmerScope::animationOf(const QWidget *widget)
{
    // Starts at the parent, so a scope passed in does not find itself. With nested scopes the
    // innermost wins; null or a widget outside a scope gives null.
    for (const QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *scope = qobject_cast<const SkeletonShimmerScope *>(w))
            return scope->controller_;
    }
    return nullptr;
}

} // namespace common
