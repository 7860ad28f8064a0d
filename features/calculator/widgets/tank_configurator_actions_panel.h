#pragma once

#include "features/calculator/models/revision_request_context.h"
#include "features/features_namespace.h"

#include <QColor>
#include <QProperty>
#include <QWidget>

#include <optional>

namespace common {
class AppPrimaryButtonExpanded;
class AppShortcutGroup;
class AppShortcutLink;
} // namespace common

namespace features::calculator {

// The end of the configurator's controls: the bill-of-materials shortcut for managers (not
// while a revision is requested) and the primary action, price adjustment or, for an order
// revision, the request. Both wait for a tank that can be priced; the primary action also for
// a running revision request to finish, and shows its progress meanwhile.
class TankConfiguratorActionsPanel : public QWidget {
    Q_OBJECT

public:
    // `revisionSubmitting` is true while the revision request is submitted; the page that places
    // the panel owns it, so that it outlives a change of arrangement. None: never submitting.
    explicit TankConfiguratorActionsPanel(std::optional<RevisionRequestContext> revision,
                                          QProperty<bool> *revisionSubmitting = nullptr,
                                          QWidget *parent = nullptr);

    // A valid geometry that is not too tall for its footprint.
    static bool canProceed();

    AppShortcutGroup *bomShortcut() const { return bomGroup_; }
    AppShortcutLink *bomLink() const { return bomLink_; }
    AppPrimaryButtonExpanded *primaryButton() const { return primary_; }

private:
    void refresh();
    void onPrimary();
    void onBom();
    bool isSubmitting() const;

    std::optional<RevisionRequestContext> revision_;
    QProperty<bool> *revisionSubmitting_;
    AppShortcutGroup *bomGroup_;
    AppShortcutLink *bomLink_;
    AppPrimaryButtonExpanded *primary_;
    QPropertyNotifier submittingNotifier_;
    // What the actions show, as last applied.
    struct Shown {
        bool proceed;
        bool submitting;
        bool showBom;
        QColor spinner;
        bool operator==(const Shown &) const = default;
    };
    std::optional<Shown> shown_;
};

} // namespace features::calculator
