/*
 * Draws a thousand ids and checks the form of each and that no two are equal.
 */
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "db/ids.h"

using quorvel::db::new_id;

TEST(Ids, AreVersionFourUuidsInLowerCaseAndDiffer)
{
    // The 4 is the UUID version and [89ab] the variant digit.
    std::regex const pattern("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        auto const id = new_id();
        ASSERT_TRUE(std::regex_match(id, pattern)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}
