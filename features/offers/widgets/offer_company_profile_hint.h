#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;

namespace features::offers {

// Until the firm's company profile names the seller and the city of the courts, every offer PDF
// prints without them. On the offer screens the root user, who alone may fill the profile in, is
// told so and gets a way there; everyone else, and a complete profile, shows nothing.
class OfferCompanyProfileHint : public QWidget {
    Q_OBJECT

public:
    // Opens the company profile page from `context` and completes when it closes; set by the
    // application's wiring, since the page belongs to the settings.
    using Opener = std::function<QCoro::Task<void>(QWidget *context)>;
    static void setOpener(Opener opener);

    explicit OfferCompanyProfileHint(QWidget *parent = nullptr);

    // Whether a profile missing the seller name or the jurisdiction city asks for the hint.
    static bool profileIsIncomplete(const QString &companyName, const QString &jurisdictionCity);

    // Reads the profile again (after the page was visited, for one).
    QCoro::Task<void> refresh();

Q_SIGNALS:
    // The hint came or went.
    void shownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> openProfile();

    QLabel *text_;
    bool checking_ = false;
};

} // namespace features::offers
