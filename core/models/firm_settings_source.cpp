/*
 * Gives shared rules one place to read the firm's settings: an installed source or, failing that,
 * a built-in set of initial values. The installed source is a bare atomic pointer that this code
 * does not own.
 */
#include "core/models/firm_settings_source.h"

#include "core/models/organization_settings.h"

#include <atomic>

namespace core {

namespace {

// What a new settings store holds before anything is loaded into it.
class InitialFirmSettings final : public FirmSettingsSource {
public:
    double fullModuleWidth() const override { return fields().fullModuleWidth; }
    double fullModuleLength() const override { return fields().fullModuleLength; }
    double halfModuleWidth() const override { return fields().halfModuleWidth; }
    double kdvRate() const override { return fields().kdvRate; }
    double usdRate() const override { return fields().usdRate; }
    double eurRate() const override { return fields().eurRate; }
    BomUnitPriceParameters priceParams() const override { return fields().priceParams; }
    ThicknessRules thicknessRules() const override { return ThicknessRules::defaults(); }

private:
    // Built once on first use and shared by the getters, which all read default-constructed
    // fields.
    static const OrganizationSettings::Fields &fields()
    {
        static const OrganizationSettings::Fields initial;
        return initial;
    }
};

std::atomic<const FirmSettingsSource *> &installed()
{
    static std::atomic<const FirmSettingsSource *> source = nullptr;
    return source;
}

} // namespace

const FirmSettingsSource &FirmSettingsSource::current()
{
    if (const FirmSettingsSource *source = installed().load())
        return *source;
    // Lives until the program ends, so the returned reference stays valid.
    static const InitialFirmSettings initial;
    return initial;
}

void FirmSettingsSource::install(const FirmSettingsSource *source)
{
    installed().store(source);
}

void FirmSettingsSource::uninstall(const FirmSettingsSource *source)
{
    const FirmSettingsSource *expected = source;
    // Clears the pointer only if it still equals `source`; a store destroyed after another was
    // installed leaves the newer one in place.
    installed().compare_exchange_strong(expected, nullptr);
}

} // namespace core
