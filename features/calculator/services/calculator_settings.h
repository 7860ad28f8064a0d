#pragma once

// What the calculator reads of the settings store, read anew at every call so that a change of
// the module sizes or the euro rate shows in the next computation.
struct CalculatorSettingsValues {
    // Module sizes in millimetres.
    double fullModuleWidth = 1080.0;
    double fullModuleLength = 1080.0;
    double halfModuleWidth = 540.0;
    // Lira per euro, as stored.
    double eurRate = 53.0;
};

class CalculatorSettings {
public:
    static CalculatorSettingsValues current();
};
