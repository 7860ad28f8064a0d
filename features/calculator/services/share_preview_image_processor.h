#pragma once

#include "features/calculator/constants/configurator_share_export_profile.h"
#include "features/features_namespace.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

namespace features::calculator {

// Plain data for the worker that frames and encodes the share picture.
struct ShareImageProcessParams {
    QByteArray png;
    quint32 backgroundArgb = 0;
    ConfiguratorShareExportProfile profile;
};

// Where the captured cards of `contentSize` go on the portrait frame: the content width wide,
// or scaled down to the frame's height when taller; centred horizontally, from the top.
QRect shareFramePlacement(QSize contentSize, const ConfiguratorShareExportProfile &profile);

// A colour as the 32-bit ARGB integer the worker receives, and back.
quint32 packShareColor(const QColor &color);
QColor shareImageColor(quint32 argb);

// The worker's whole job: decode the PNG, frame it, encode the frame as JPEG. Throws
// CalculatorStateError when the PNG cannot be decoded or the JPEG encoder gives no bytes.
QByteArray processSharePreviewPng(const ShareImageProcessParams &params);

} // namespace features::calculator
