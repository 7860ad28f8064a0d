#pragma once

#include "features/features_namespace.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QRect>
#include <QString>

namespace features::calculator {

// The shared picture as a file: written into the private folder of generated documents and handed
// to the share channel (on this desktop: save a copy where the user chooses and open its folder).
class ConfiguratorShareFiles {
public:
    // "korvaline_configurator_preview_<milliseconds since the epoch>.jpg"
    static QString previewFileName(qint64 epochMilliseconds);

    // Removes the previews of earlier shares: they show prices and must not pile up. Run before
    // every share and once at start-up.
    static void removeEarlierPreviews();

    // Writes the JPEG and asks the share channel to share it, without waiting for its answer;
    // gives the file's path. Throws when the folder or the file cannot be written.
    static QCoro::Task<QString> shareJpegBytes(QByteArray bytes, QRect anchor);
};

} // namespace features::calculator
