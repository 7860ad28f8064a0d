#pragma once

#include "core/models/volume_aware_thickness.h"
#include "features/features_namespace.h"
#include "features/parameters/models/volume_thickness_editor_model.h"

#include <QFuture>
#include <QList>
#include <QVariant>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace common {
class AppLabeledTextField;
class AppLoadingPrimaryButton;
class AppSecondaryButton;
} // namespace common

namespace features::parameters {

class InlineThicknessPicker;

// The sheet that edits one recipe slot: a fixed thickness, or volume bands each with a
// threshold and a thickness from the material's inventory. It answers with the new
// VolumeAwareThickness, or with nothing when cancelled or dismissed.
class VolumeThicknessEditorSheet : public QWidget {
    Q_OBJECT

public:
    VolumeThicknessEditorSheet(QList<double> options, VolumeAwareThickness current, QString languageCode,
                               QWidget *parent = nullptr);

    // The future's value is a VolumeAwareThickness, or invalid when nothing was chosen.
    static QFuture<QVariant> show(QWidget *context, QList<double> options, VolumeAwareThickness current,
                                  QString languageCode);

    VolumeThicknessEditorModel &model() { return model_; }
    AppLoadingPrimaryButton *saveButton() const { return save_; }
    AppSecondaryButton *cancelButton() const { return cancel_; }
    QWidget *fixedTile() const { return fixedTile_; }
    QWidget *volumeTile() const { return volumeTile_; }
    QList<AppLabeledTextField *> thresholdFields() const { return thresholdFields_; }
    QList<InlineThicknessPicker *> pickers() const { return pickers_; }
    QList<QWidget *> removeButtons() const { return removeButtons_; }
    QWidget *addButton() const { return add_; }

    void setByVolume(bool byVolume);
    void addMiddleTier();
    void removeTier(qsizetype band);
    void save();

private:
    void rebuild();
    void refreshState();
    QWidget *modeTile(const QString &key, bool byVolume);
    QWidget *stepCard(qsizetype band);

    VolumeThicknessEditorModel model_;
    QVBoxLayout *body_;
    QWidget *content_ = nullptr;
    QWidget *fixedTile_ = nullptr;
    QWidget *volumeTile_ = nullptr;
    QWidget *add_ = nullptr;
    QList<AppLabeledTextField *> thresholdFields_;
    QList<InlineThicknessPicker *> pickers_;
    QList<QWidget *> removeButtons_;
    QList<QPair<QLabel *, qsizetype>> rangeLabels_;
    AppLoadingPrimaryButton *save_;
    AppSecondaryButton *cancel_;
};

} // namespace features::parameters

