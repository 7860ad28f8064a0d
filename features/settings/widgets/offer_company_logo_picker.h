#pragma once

#include "features/features_namespace.h"

#include <QByteArray>
#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace common {
class AppCircularProgress;
class AppSecondaryButton;
} // namespace common

namespace features::settings {

// One logo of the company profile: its label above a 96 px frame that shows the logo (or "Click
// to choose a logo"), and a remove button while there is one. A click picks an image file, crops
// it to the logo's 480 × 216 frame and prepares it; an image that cannot be read is refused with
// a message and the previous logo stays.
class OfferCompanyLogoPicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFrameHeight = 96;

    using OnSelected = std::function<void(const QByteArray &preview, const QString &base64)>;

    OfferCompanyLogoPicker(const QString &labelKey, OnSelected onSelected, std::function<void()> onRemove,
                           QWidget *parent = nullptr);

    void setPreview(const std::optional<QByteArray> &preview);
    bool hasLogo() const { return preview_ && !preview_->isEmpty(); }
    bool isProcessing() const { return processing_; }

    QWidget *frame() const { return frame_; }
    QLabel *emptyLabel() const { return empty_; }
    AppSecondaryButton *removeButton() const { return remove_; }

    // What a click on the frame does.
    void pick();

private:
    QCoro::Task<void> pickLogo();
    void setProcessing(bool processing);
    void refresh();
    void fail(const QString &messageKey);
    void failWith(const QString &message);

    OnSelected onSelected_;
    std::function<void()> onRemove_;
    std::optional<QByteArray> preview_;
    bool processing_ = false;
    QWidget *frame_;
    QLabel *image_;
    QLabel *empty_;
    AppCircularProgress *spinner_;
    AppSecondaryButton *remove_;
};

} // namespace features::settings
