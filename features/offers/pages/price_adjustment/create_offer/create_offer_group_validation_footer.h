#pragma once

#include "features/features_namespace.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace features::offers {

// The customer card's summary of what is missing: empty until a create action failed its
// validation, then up to three distinct messages (title, city, phone) in small red text.
class CreateOfferGroupValidationFooter : public QWidget {
    Q_OBJECT

public:
    using Messages = std::function<QList<std::optional<QString>>()>;

    explicit CreateOfferGroupValidationFooter(Messages messages, QWidget *parent = nullptr);

    void setShown(bool shown);
    // Reads the messages again.
    void refresh();
    // The translated lines shown now.
    QStringList lines() const { return lines_; }

private:
    Messages messages_;
    bool shown_ = false;
    QStringList lines_;
    QLabel *label_;
};

} // namespace features::offers
