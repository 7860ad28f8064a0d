/*
 * Shows the crop editor and turns a confirmed frame into JPEG bytes. The constructor builds the
 * widgets and starts loadImage(), which waits for the worker, gives the picture to the controller
 * and makes CropArea lay itself out again. CropArea turns mouse, wheel and key input into
 * controller calls, and the controller's transformChanged signal brings the repaint. CropArea also
 * records the frame in the page's lastFrame_, which confirmCrop() exports. The result goes to a
 * handler if one is set, otherwise back through the route to the caller of open().
 */
#include "common/common_namespace.h"
#include "common/crop_editor/image_crop_editor_page.h"

#include "common/crop_editor/image_crop_editor_controller.h"
#include "common/crop_editor/image_crop_editor_exception.h"
#include "common/crop_editor/image_crop_overlay_painter.h"
#include "common/crop_editor/picked_image.h"
#include "core/utils/detached_task.h"
#include "common/widgets/app_circular_progress.h"
#include "common/widgets/app_primary_button_expanded.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_type.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/navigation_service.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QApplication>
#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace common {

// The dark stage with the image under the frame.
class CropArea : public QWidget {
public:
    explicit CropArea(ImageCropEditorPage *page)
        : page_(page)
        , spinner_(new AppCircularProgress(16, AppUiColorConstants::cropSpinner(), this))
    {
        setMinimumHeight(200);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setCursor(Qt::OpenHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The page must have created its controller before it creates this widget, since the
        // connection is made here.
        QObject::connect(page_->controller_, &ImageCropEditorController::transformChanged, this,
                         qOverload<>(&QWidget::update));
    }

    // Worked out from the current size on each call, so gestures and overlay use the same frame
    // without a cached copy to keep up to date.
    QRectF frame() const { return page_->controller_->computeCropRect(QSizeF(size())); }

protected:
    void resizeEvent(QResizeEvent *) override { sync(); }
    void showEvent(QShowEvent *) override { sync(); }

    // Runs on each resize and show. syncViewport has to come before the spinner's test, because it
    // is what sets viewportInitialized; without a picture it does not, and the spinner stays.
    void sync()
    {
        const QRectF f = frame();
        page_->lastFrame_ = f;
        page_->controller_->syncViewport(f, devicePixelRatioF());
        spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
        spinner_->setVisible(!page_->controller_->viewportInitialized());
        update();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppUiColorConstants::cropStage());
        ImageCropEditorController *c = page_->controller_;
        if (!c->hasImage() || !c->viewportInitialized())
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.save();
        // The picture is drawn in scene units and the transform is combined with the painter's own
        // rather than replacing it. The restore below matters because the overlay is drawn in
        // widget coordinates.
        p.setTransform(c->transform(), true);
        p.drawImage(QRectF(QPointF(0, 0), c->displayImageSize()), c->image());
        p.restore();
        const ImageCropOverlayPainter overlay(
            frame(), c->config().shape, AppUiColorConstants::cropOutsideFrame(),
            VyrelThemeScope::current().colors.primary);
        overlay.paint(p, QSizeF(size()));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            last_ = event->position();
            dragging_ = true;
            setCursor(Qt::ClosedHandCursor);
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!dragging_)
            return;
        page_->controller_->panBy(event->position() - last_, frame());
        // Moves on even when the pan was stopped at an edge, so dragging back moves the picture at
        // once instead of first making up the lost distance.
        last_ = event->position();
    }

    void mouseReleaseEvent(QMouseEvent *) override
    {
        dragging_ = false;
        setCursor(Qt::OpenHandCursor);
    }

    void wheelEvent(QWheelEvent *event) override
    {
        // Qt reports 120 for one notch of a common wheel, so 240 gives two steps and a factor of
        // 1.21. Finer devices send smaller values and get a fraction of a step; a purely
        // horizontal scroll gives a factor of 1, which zoomAt ignores.
        const qreal steps = event->angleDelta().y() / 120.0;
        page_->controller_->zoomAt(event->position(), std::pow(1.1, steps), frame());
        event->accept();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Keyboard: arrows move the image, plus and minus zoom about the frame's centre.
        const QRectF f = frame();
        switch (event->key()) {
        case Qt::Key_Left: page_->controller_->panBy(QPointF(-10, 0), f); return;
        case Qt::Key_Right: page_->controller_->panBy(QPointF(10, 0), f); return;
        case Qt::Key_Up: page_->controller_->panBy(QPointF(0, -10), f); return;
        case Qt::Key_Down: page_->controller_->panBy(QPointF(0, 10), f); return;
        case Qt::Key_Plus:
        // The equals key counts as plus because many layouts put both on one key, so no Shift is
        // needed. Minus uses 1 / 1.1 to undo exactly one plus step, unless a zoom limit cut it
        // short.
        case Qt::Key_Equal: page_->controller_->zoomAt(f.center(), 1.1, f); return;
        case Qt::Key_Minus: page_->controller_->zoomAt(f.center(), 1 / 1.1, f); return;
        // The base class ignores keys it does not handle, which lets them travel on to the parent
        // widget.
        default: QWidget::keyPressEvent(event);
        }
    }

private:
    ImageCropEditorPage *page_;
    AppCircularProgress *spinner_;
    QPointF last_;
    bool dragging_ = false;
};

ImageCropEditorPage::ImageCropEditorPage(const QByteArray &imageBytes,
                                         const ImageCropExportConfig &config,
                                         const ImageCropEditorLabels &labels, QWidget *parent)
    : QWidget(parent)
    , bytes_(imageBytes)
    , labels_(labels)
    , controller_(new ImageCropEditorController(config, this))
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 64, 0, 16);
    column->setSpacing(12);
    cropArea_ = new CropArea(this);
    column->addWidget(cropArea_, 1);
    hint_ = makeVyrelLabel(LabelTranslation::translate(labels_.hintKey),
                           theme.typography.step(4).withSize(13).withWeight(400).withColor(
                               theme.colors.mutedForeground));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    hint_->setContentsMargins(16, 0, 16, 0);
    column->addWidget(hint_);
    confirm_ = new AppPrimaryButtonExpanded([this] { confirmCrop(); },
                                            LabelTranslation::translate(labels_.confirmKey));
    auto *buttonRow = new QVBoxLayout;
    buttonRow->setContentsMargins(16, 0, 16, 0);
    buttonRow->addWidget(confirm_);
    column->addLayout(buttonRow);

    // Going back pops the route with an invalid QVariant, which open() turns into an empty
    // optional.
    auto *header = new AppNestedPageHeader(LabelTranslation::translate(labels_.titleKey),
                                           std::nullopt, {}, true,
                                           [this] { AppNavigator::popRouteOf(this, QVariant()); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppPageScaffold(body, header));
    // loading_ is still true here, so this takes away the handler the button was created with
    // until the picture has been dealt with.
    refreshButton();
    // Started last because loadImage() uses cropArea_ and confirm_ once it resumes.
    DetachedTask::start(loadImage());
}

ImageCropEditorPage::~ImageCropEditorPage()
{
    // The controller is a child of the page and is deleted only after this body, so it can still
    // be called.
    controller_->dispose();
}

// Decoded (and scaled down when large) on a worker while the spinner turns: a large picture
// never holds the screen.
QCoro::Task<void> ImageCropEditorPage::loadImage()
{
    // The page may be closed while the worker decodes. After the co_await no member may be touched
    // until this pointer has been tested.
    const QPointer<ImageCropEditorPage> self(this);
    QCoro::Task<PickedImage::Prepared> preparing = PickedImage::prepare(bytes_);
    const PickedImage::Prepared prepared = co_await std::move(preparing);
    if (!self)
        co_return;
    try {
        controller_->loadDecoded(prepared.bytes, prepared.image);
    } catch (const std::exception &error) {
        // The stage keeps its spinner; confirming then reports the crop error.
        qDebug().noquote() << QStringLiteral("Image crop editor could not decode the image: ")
                                  + QString::fromUtf8(error.what());
        if (prepared.status == PickedImage::Status::tooLarge)
            AppSnackBar::show(this, PickedImage::tooLargeMessage(prepared.originalSize), AppSnackBarType::alert);
    }
    // Cleared after a failed decode as well, so the button gets its handler back either way.
    loading_ = false;
    cropArea_->update();
    // The picture arrives after the area has its size, so Qt has no reason to send a resize. This
    // one, sent directly, runs CropArea::sync() at once, which fits the picture and hides the
    // spinner.
    QResizeEvent resize(cropArea_->size(), cropArea_->size());
    QApplication::sendEvent(cropArea_, &resize);
    refreshButton();
}

void ImageCropEditorPage::refreshButton()
{
    confirm_->setText(LabelTranslation::translate(exporting_ ? QStringLiteral("please_wait")
                                                             : labels_.confirmKey));
    // An empty function while loading or exporting means a press has nothing to call; only
    // exporting changes the text as well.
    confirm_->setOnPressed(exporting_ || loading_ ? std::function<void()>()
                                                  : std::function<void()>([this] { confirmCrop(); }));
}

void ImageCropEditorPage::setResultHandler(std::function<void(const QByteArray &)> onResult)
{
    // With a handler set, confirming calls it instead of popping the route, so closing the page is
    // then left to the handler.
    onResult_ = std::move(onResult);
}

void ImageCropEditorPage::confirmCrop()
{
    // lastFrame_ is empty until the crop area has been laid out once, and exporting_ keeps a
    // second confirm from starting inside the first.
    if (!lastFrame_ || exporting_)
        return;
    exporting_ = true;
    refreshButton();
    QPointer<ImageCropEditorPage> self(this);
    try {
        const QByteArray jpeg = controller_->exportCrop(*lastFrame_);
        if (self) {
            // The page's own state is settled before the result goes out, because the handler or
            // the pop may lead to the page being destroyed. Nothing after that call touches a
            // member.
            exporting_ = false;
            refreshButton();
            if (onResult_)
                onResult_(jpeg);
            else
                AppNavigator::popRouteOf(this, jpeg);
        }
        return;
    } catch (const ImageCropEditorException &) {
        // This type derives from std::runtime_error, so its handler has to stand before the
        // general one to get its own message.
        if (self)
            AppSnackBar::show(this, LabelTranslation::translate(labels_.cropErrorKey),
                              AppSnackBarType::alert);
    } catch (const std::exception &) {
        // Reached when the JPEG cannot be encoded, and also when onResult_ throws a
        // std::exception, since it is called inside the try block.
        if (self)
            AppSnackBar::show(this, LabelTranslation::translate(labels_.uploadErrorKey),
                              AppSnackBarType::alert);
    }
    // Only a caught failure gets this far; the button is made usable again for another try.
    if (self) {
        exporting_ = false;
        refreshButton();
    }
}

QFuture<std::optional<QByteArray>> ImageCropEditorPage::open(QWidget *context,
                                                             const ImageCropExportConfig &config,
                                                             const QByteArray &imageBytes,
                                                             const ImageCropEditorLabels &labels)
{
    // The navigator around the context comes first, then the global one. With neither, the caller
    // gets a finished future without a value, the same answer as after going back.
    AppNavigator *navigator = context ? AppNavigator::of(context, true) : nullptr;
    if (!navigator)
        navigator = NavigationService::navigator();
    if (!navigator)
        return QtFuture::makeReadyFuture(std::optional<QByteArray>());
    // Captures by value, so the page can be built after open() has returned and its reference
    // arguments are gone.
    auto *route = new AppPageRoute([=]() -> QWidget * {
        return new ImageCropEditorPage(imageBytes, config, labels);
    });
    // Passing qApp makes the continuation run in the application object's thread, whichever thread
    // completes the future.
    return navigator->push(route).then(qApp, [](const QVariant &result) {
        if (result.isValid() && result.canConvert<QByteArray>())
            return std::optional<QByteArray>(result.toByteArray());
        return std::optional<QByteArray>();
    });
}

} // namespace common
