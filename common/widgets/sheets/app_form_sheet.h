#pragma once

#include "common/common_namespace.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"

namespace common {

// Editor forms open through this; they lay their body out with AppFormSheetFrame.
class AppFormSheet {
public:
    static QFuture<QVariant> show(QWidget *context, AppAdaptiveVyrelSheet::Builder builder,
                                  qreal bottomSheetMainAxisMaxRatio = 0.9)
    {
        return AppAdaptiveVyrelSheet::show(context, std::move(builder),
                                           bottomSheetMainAxisMaxRatio);
    }
};

} // namespace common
