#pragma once

#include "features/features_namespace.h"

#include <stdexcept>

namespace features::calculator {

// A step of the drawing or the share image could not produce its result (an encoder gave no
// bytes, a picture could not be decoded). The message names the step for the log; the user sees
// the calling screen's own text.
class CalculatorStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why a configurator template could not be saved, in the order the screens name them.
enum class ConfiguratorTemplateFailure { duplicate, limitReached, notFound };

// A template write refused for one of the reasons above; nothing was written.
class ConfiguratorTemplateException : public std::runtime_error {
public:
    explicit ConfiguratorTemplateException(ConfiguratorTemplateFailure failure)
        : std::runtime_error(whatOf(failure))
        , failure_(failure)
    {
    }

    ConfiguratorTemplateFailure failure() const { return failure_; }
    // The translation key of the message that names the failure.
    const char *translationKey() const { return keyOf(failure_); }

    static const char *keyOf(ConfiguratorTemplateFailure failure)
    {
        switch (failure) {
        case ConfiguratorTemplateFailure::duplicate: return "configurator_template_duplicate";
        case ConfiguratorTemplateFailure::limitReached: return "configurator_template_limit_reached";
        case ConfiguratorTemplateFailure::notFound: return "configurator_template_not_found";
        }
        return "configurator_template_not_found";
    }

private:
    static const char *whatOf(ConfiguratorTemplateFailure failure)
    {
        switch (failure) {
        case ConfiguratorTemplateFailure::duplicate: return "ConfiguratorTemplateException(duplicate)";
        case ConfiguratorTemplateFailure::limitReached: return "ConfiguratorTemplateException(limitReached)";
        case ConfiguratorTemplateFailure::notFound: return "ConfiguratorTemplateException(notFound)";
        }
        return "ConfiguratorTemplateException";
    }

    ConfiguratorTemplateFailure failure_;
};

// Templates are created and deleted by managers and the root only; everyone may apply them.
class ConfiguratorTemplateNotAllowedException : public std::runtime_error {
public:
    static constexpr const char *kTranslationKey = "configurator_template_not_allowed";
    ConfiguratorTemplateNotAllowedException() : std::runtime_error("ConfiguratorTemplateNotAllowedException") {}
    const char *translationKey() const { return kTranslationKey; }
};

} // namespace features::calculator
