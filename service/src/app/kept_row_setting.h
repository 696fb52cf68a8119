#pragma once

#include "app/deploy_profile.h"
#include "datasets/dataset_imports.h"

namespace halvex {

// KEPT_ROWS_PER_ORGANISATION, when set: a whole number from 1 to 1,000,000,000.
Result<KeptRowLimits> kept_row_limits(const DeployProfile& profile);

}  // namespace halvex
