#pragma once

#include "features/features_namespace.h"

namespace features::offers {

// The measures of the price adjustment screen.
struct PriceAdjustmentConstants {
    // Up to this width the phone layout with its collapsing price header is used.
    static constexpr int kPhoneLayoutMaxWidth = 640;
    static constexpr int kWideMaxWidth = 1200;
    static constexpr int kSummaryPanelWidth = 360;
    static constexpr int kFormMaxWidth = 520;
    static constexpr int kGap = 8;
    static constexpr int kCardRadius = 18;
    static constexpr int kCardInset = 16;
    // The phone layout's first guesses, replaced by what is measured after the first frames.
    static constexpr int kInitialTitleHeight = 56;
    static constexpr int kInitialPriceCardHeight = 176;
    static constexpr int kCollapsedBarHeight = 76;
    static constexpr int kCurrencySegmentWidth = 56;
    static constexpr int kConfirmButtonHeight = 44;
    static constexpr int kCounterButtonSize = 36;
    static constexpr int kCounterValueWidth = 64;
    static constexpr int kChipMinHeight = 36;
    static constexpr int kChipGap = 10;
    static constexpr int kSmallRadius = 8;
    static constexpr int kClearSlotWidth = 32;
    static constexpr int kColorAnimationMs = 150;
};

} // namespace features::offers
