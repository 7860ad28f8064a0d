/*
 * Asks the host's file dialog, found through the engine's channel registry, for an image and
 * returns at most one path. A channel that is not registered, an empty choice and a standard
 * exception all end in the same empty optional, so callers cannot tell these cases apart.
 */
#include "common/common_namespace.h"
#include "common/crop_editor/image_file_picker.h"

#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/file_picker_channel.h"

#include <exception>

namespace common {

const QStringList &ImageFilePicker::imageExtensions()
{
    static const QStringList extensions = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                           QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("webp")};
    return extensions;
}

std::optional<QString> ImageFilePicker::pick(const QString &dialogTitle)
{
    try {
        const auto picker = engine::ChannelRegistry::instance().lookup<plugins::FilePickerChannel>(
            QString::fromLatin1(plugins::channels::kFilePicker));
        if (!picker)
            return std::nullopt;
        plugins::FilePickerOptions options;
        options.dialogTitle = dialogTitle;
        options.allowedExtensions = imageExtensions();
        const QStringList files = picker->pickFiles(options);
        if (files.isEmpty())
            return std::nullopt;
        // The list has at least one entry here; any further ones are dropped.
        return files.first();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace common
