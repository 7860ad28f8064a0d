#pragma once

#include "features/features_namespace.h"
#include "features/settings/models/about_page_metadata.h"

#include <QCoroTask>

#include <optional>

namespace features::settings {

// The version, build number and year of one about page, read once when the page opens.
class AboutPageController {
public:
    const std::optional<AboutPageMetadata> &metadata() const { return metadata_; }
    bool isLoading() const { return loading_; }

    // A failure clears the loading flag and is passed on.
    QCoro::Task<void> load();

    // The version line: "Version 1.0.0 · Build 12" in the current language.
    static QString versionLine(const AboutPageMetadata &metadata);
    // The closing line with "{year}" filled in.
    static QString copyrightLine(const AboutPageMetadata &metadata);

private:
    std::optional<AboutPageMetadata> metadata_;
    bool loading_ = true;
};

} // namespace features::settings
