#pragma once

#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"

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
