#pragma once

#include "features/features_namespace.h"
#include "features/settings/controllers/about_page_controller.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;

namespace common { class SettingsSingleColumnPageBody; }

namespace features::settings {


// The application's icon, name, version and build, a description, the support address, the
// legal links and the rights line with the current year.
class AboutPage : public QWidget {
    Q_OBJECT

public:
    explicit AboutPage(QWidget *parent = nullptr);

    const AboutPageController &controller() const { return controller_; }
    bool isLoading() const { return controller_.isLoading() || !controller_.metadata(); }
    QLabel *versionLabel() const { return version_; }
    QLabel *copyrightLabel() const { return copyright_; }

private:
    QCoro::Task<void> load();
    void buildContent();
    void relabel();

    AboutPageController controller_;
    SettingsSingleColumnPageBody *body_;
    QLabel *version_ = nullptr;
    QLabel *copyright_ = nullptr;
};

} // namespace features::settings
