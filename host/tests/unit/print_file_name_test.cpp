#include "print_file_name.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace halvex {
namespace {

TEST(PrintFileName, KeepsTheTitleWithoutWhatFileSystemsRefuse) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Q3 Sales & Margin (Final)", "Q3 Sales & Margin (Final)"},
        {"Q3 sales: North/South", "Q3 sales North South"},
        {"  a\tb\r\nc\x7f d  ", "a b c d"},
        {"<>:\"/\\|?*", "Halvex Agent"},
        {"", "Halvex Agent"},
        {"Report...", "Report"},
        {"Umsatz März", "Umsatz März"},
    };
    for (const auto& [title, name] : cases) EXPECT_EQ(print_file_name(title), name) << title;
}

TEST(PrintFileName, CutsLongTitlesAt80BytesBetweenCharacters) {
    EXPECT_EQ(print_file_name(std::string(200, 'x')), std::string(80, 'x'));
    // 79 ASCII bytes then "ä" (two bytes): the cut falls inside it, so it is left out whole.
    EXPECT_EQ(print_file_name(std::string(79, 'x') + "\xc3\xa4" + "tail"), std::string(79, 'x'));
}

}  // namespace
}  // namespace halvex
