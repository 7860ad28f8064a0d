#pragma once

#include "common/widgets/app_loading_primary_button.h"
#include "features/features_namespace.h"

namespace features::offers {

// "Save and share": a spinner and "please wait" while the offer is being created, and no
// presses while any action of the form runs.
class CreateOfferSubmitButton : public AppLoadingPrimaryButton {
    Q_OBJECT

public:
    explicit CreateOfferSubmitButton(std::function<void()> onSubmit, QWidget *parent = nullptr);

    void setBusy(bool generating, bool previewing);
    bool acceptsPresses() const { return acceptsPresses_; }

private:
    void relabel();

    std::function<void()> onSubmit_;
    bool generating_ = false;
    bool acceptsPresses_ = true;
};

} // namespace features::offers
