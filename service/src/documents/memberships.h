#pragma once

#include <string>
#include <vector>

#include "storage/database.h"

namespace halvex {

// Which organisations a user belongs to, read from the user_organisations documents. Every access
// rule on organisation data rests on this.
class Memberships {
public:
    explicit Memberships(Database& database) : m_database(database) {}

    std::vector<std::string> organisations_of(const std::string& user_id);
    bool is_member(const std::string& user_id, const std::string& organisation_id);
    // Whether `user_id` created the organisations document `organisation_id`.
    bool created_organisation(const std::string& user_id, const std::string& organisation_id);

private:
    Database& m_database;
};

}  // namespace halvex
