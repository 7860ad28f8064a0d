#pragma once

#include "features/features_namespace.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace common {
class AppSecondaryButton;
class AppShortcutGroup;
} // namespace common

namespace features::settings {

// The archive addresses: one row per address in list order (a tap edits it), "No recipients
// yet." for an empty list, and the add button while fewer than ten are listed.
class OfferArchiveEmailRecipientsSection : public QWidget {
    Q_OBJECT

public:
    OfferArchiveEmailRecipientsSection(std::function<void(int)> onEdit, std::function<void()> onAdd,
                                       QWidget *parent = nullptr);

    void setRecipients(const QStringList &recipients, bool canAdd);

    AppSecondaryButton *addButton() const { return add_; }
    QLabel *emptyLabel() const { return empty_; }
    // The row of each address, in list order.
    QList<QWidget *> rows() const { return rows_; }

private:
    std::function<void(int)> onEdit_;
    QVBoxLayout *rowsLayout_;
    AppShortcutGroup *group_ = nullptr;
    QList<QWidget *> rows_;
    std::optional<QStringList> shown_;
    QLabel *empty_;
    AppSecondaryButton *add_;
};

} // namespace features::settings
