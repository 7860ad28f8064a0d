#pragma once

#include "features/features_namespace.h"
#include "features/settings/models/settings_nav_link_entry.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace common { class VyrelItemGroup; }

namespace features::settings {

class SettingsNavLink;

// A card of settings rows: one link per entry, in order, then one row per extra row builder
// (the sign-out and account-deletion rows), each with the lists' ripple and dividers between
// them. A group without rows is hidden and takes no space.
class SettingsNavLinksGroup : public QWidget {
    Q_OBJECT

public:
    using RowBuilder = std::function<QWidget *()>;

    explicit SettingsNavLinksGroup(const QList<SettingsNavLinkEntry> &entries,
                                   const QList<RowBuilder> &extraRows = {}, QWidget *parent = nullptr);

    const QList<SettingsNavLink *> &links() const { return links_; }
    // Every row, links first, each without its ripple wrapper.
    const QList<QWidget *> &rows() const { return rows_; }
    // The link with `labelKey`, or null.
    SettingsNavLink *link(const QString &labelKey) const;
    bool isEmpty() const { return rows_.isEmpty(); }

    QSize sizeHint() const override;

private:
    common::VyrelItemGroup *group_ = nullptr;
    QList<SettingsNavLink *> links_;
    QList<QWidget *> rows_;
};

} // namespace features::settings
