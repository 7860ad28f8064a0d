#pragma once

#include "cloud/functions/back_end_registry.h"
#include "features/features_namespace.h"

namespace features::reporting {

// "report_rollups" under the firm's product root: read and listed by the root, managers and the
// members who view every record (the readers of financial records, since a rollup carries revenue
// and cost), written by no client. The back end's rollup trigger alone writes them.
class ReportRollupAccessRules {
public:
    static void registerIn(cloud::BackEndRegistry &registry);
};

} // namespace features::reporting
