/*
 * Bundles the translation keys that the editor page looks up when it builds its widgets or reports
 * an error, with ready sets for two uses.
 */
#pragma once

#include "common/common_namespace.h"

#include <QString>

namespace common {

// The translation keys of the crop editor's texts; each caller brings its own set.
struct ImageCropEditorLabels {
    // The sets below fill these fields by position and all are strings, so reordering them would
    // swap texts without a compile error.
    QString titleKey;
    QString hintKey;
    QString confirmKey;
    QString cropErrorKey;
    // Shown for failures other than ImageCropEditorException, such as a JPEG that could not be
    // encoded.
    QString uploadErrorKey;

    static ImageCropEditorLabels profilePhoto()
    {
        return {QStringLiteral("profile_photo_editor_title"),
                QStringLiteral("profile_photo_editor_hint"),
                QStringLiteral("profile_photo_editor_confirm"),
                QStringLiteral("profile_photo_crop_error"),
                QStringLiteral("profile_photo_upload_error")};
    }
    static ImageCropEditorLabels companyLogo()
    {
        return {QStringLiteral("offer_company_profile_logo_editor_title"),
                QStringLiteral("offer_company_profile_logo_editor_hint"),
                QStringLiteral("offer_company_profile_logo_editor_confirm"),
                QStringLiteral("offer_company_profile_logo_crop_error"),
                QStringLiteral("offer_company_profile_logo_upload_error")};
    }

    bool operator==(const ImageCropEditorLabels &) const = default;
};

} // namespace common
