#pragma once

#include "app/route_shares.h"
#include "app/service_context.h"
#include "datasets/dataset_imports.h"
#include "datasets/kept_datasets.h"
#include "http/router.h"

namespace halvex {

// The stores behind /api/datasets, and the share of the workers its batches and finishes may take.
struct DatasetStores {
    KeptDatasets& kept;
    DatasetImports& imports;
    RouteShare& import_share;
};

// Whole imported files kept as tables (imports in batches, swapped in at the finish), and every
// source's true size, preview and deletion.
void register_dataset_routes(Router& router, const ServiceContext& context, DatasetStores& stores);

}  // namespace halvex
