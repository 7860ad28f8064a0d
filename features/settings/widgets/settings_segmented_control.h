/*
 * Adapts the QVariant-based sliding control to values of one type `T`. Values are wrapped with
 * QVariant::fromValue on the way in and unwrapped with value<T>() before they reach the typed
 * callback, so `T` must be a type that QVariant can hold. Changes are reported through
 * std::function, as moc does not support Q_OBJECT in class templates.
 */
#pragma once

#include "common/selection/app_sliding_segmented_control.h"
#include "features/features_namespace.h"

#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <utility>

namespace features::settings {

// The segmented control of settings pages over values of `T`: the shared sliding control at
// its regular spacing and 44 high; segments in display order, each a value and its shown text.
template <typename T>
class SettingsSegmentedControl : public QWidget {
public:
    using Segments = QList<std::pair<T, QString>>;

    SettingsSegmentedControl(T current, std::function<void(const T &)> onChanged, Segments segments,
                             QWidget *parent = nullptr)
        : QWidget(parent)
    {
        common::AppSlidingSegmentedControl::Options options;
        options.selected = QVariant::fromValue(current);
        // The lambda owns the moved callback. The check is needed because calling an empty
        // std::function throws.
        options.onChanged = [onChanged = std::move(onChanged)](const QVariant &value) {
            if (onChanged)
                onChanged(value.value<T>());
        };
        options.segments = toVariant(segments);
        control_ = new common::AppSlidingSegmentedControl(std::move(options));
        control_->setFixedHeight(common::AppSlidingSegmentedControl::kHeight);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(control_);
    }

    void setCurrent(const T &value) { control_->setSelected(QVariant::fromValue(value)); }
    void setSegments(const Segments &segments) { control_->setSegments(toVariant(segments)); }
    common::AppSlidingSegmentedControl *control() const { return control_; }

private:
    // Keeps order and labels and wraps only the value: {"de", "Deutsch"} becomes a QVariant
    // holding "de" with the label "Deutsch".
    static common::AppSlidingSegmentedControl::Segments toVariant(const Segments &segments)
    {
        common::AppSlidingSegmentedControl::Segments result;
        for (const auto &[value, label] : segments)
            result.append({QVariant::fromValue(value), label});
        return result;
    }

    // Owned by this widget as its Qt parent, set when the layout takes the control in.
    common::AppSlidingSegmentedControl *control_;
};

} // namespace features::settings
