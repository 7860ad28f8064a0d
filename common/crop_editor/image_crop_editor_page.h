#pragma once

#include "common/common_namespace.h"
#include "common/crop_editor/image_crop_editor_labels.h"
#include "common/crop_editor/image_crop_export_config.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QWidget>

#include <optional>

class QLabel;

namespace common {

class ImageCropEditorController;
class AppPrimaryButtonExpanded;

// The full-screen crop editor: the picked image under a fixed frame, moved by dragging and
// zoomed with the wheel (or pinch), between the scale that just covers the frame and four times
// it. Confirming exports the framed part as a JPEG of the configured size; the back action
// leaves without a result.
class ImageCropEditorPage : public QWidget {
    Q_OBJECT

public:
    ImageCropEditorPage(const QByteArray &imageBytes, const ImageCropExportConfig &config,
                        const ImageCropEditorLabels &labels, QWidget *parent = nullptr);
    ~ImageCropEditorPage() override;

    // Pushes the editor on the navigator of `context`; completes with the JPEG bytes after a
    // confirm, or with none after the back action.
    static QFuture<std::optional<QByteArray>> open(QWidget *context,
                                                   const ImageCropExportConfig &config,
                                                   const QByteArray &imageBytes,
                                                   const ImageCropEditorLabels &labels);

    ImageCropEditorController *controller() const { return controller_; }
    bool isLoading() const { return loading_; }
    QWidget *cropArea() const { return cropArea_; }
    AppPrimaryButtonExpanded *confirmButton() const { return confirm_; }
    std::optional<QRectF> lastFrame() const { return lastFrame_; }

    // What the confirm button does; the result goes to `onResult` (tests and the route).
    void confirmCrop();
    void setResultHandler(std::function<void(const QByteArray &)> onResult);

private:
    friend class CropArea;
    QCoro::Task<void> loadImage();
    void refreshButton();

    QByteArray bytes_;
    ImageCropEditorLabels labels_;
    ImageCropEditorController *controller_;
    bool loading_ = true;
    bool exporting_ = false;
    std::optional<QRectF> lastFrame_;
    QWidget *cropArea_;
    QLabel *hint_;
    AppPrimaryButtonExpanded *confirm_;
    std::function<void(const QByteArray &)> onResult_;
};

} // namespace common
