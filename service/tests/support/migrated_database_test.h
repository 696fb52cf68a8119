#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "storage/database.h"
#include "storage/migrations.h"

namespace halvex::test {

// A test over a store of its own: a fresh folder holding a migrated database, removed afterwards.
class MigratedDatabaseTest : public ::testing::Test {
protected:
    MigratedDatabaseTest() { migrate(database); }
    ~MigratedDatabaseTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static std::filesystem::path fresh_folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvex-store-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        return pattern;
    }

    std::filesystem::path folder = fresh_folder();
    Database database{folder / "halvex.db"};
};

}  // namespace halvex::test
