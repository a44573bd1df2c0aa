/*
 * Pins down the JSON form of items in both directions. item_to_json and item_from_json handle a
 * stored item, while new_item_from_json and update_item_from_json read partial input and name the
 * member that does not fit. items_json_text writes a whole list as text and must give exactly what
 * items_to_json followed by dump gives, so a change to one form has to be made in both.
 */
#include <gtest/gtest.h>

#include "db/record.h"

using namespace quorvel::db;
using quorvel::Json;

TEST(ItemJson, HasTheEighteenKeysInOrderWithNullsPresent)
{
    Item item;
    item.id = "0b6e2a4c-1f3d-4e5a-9b7c-8d9e0f1a2b3c";
    item.title = "Ünïcode “title”";
    item.item_type = "task";
    item.category = "do";
    item.status = "inbox";
    item.created_at = "2024-01-01T00:00:00+00:00";
    item.updated_at = item.created_at;
    item.file_size = 12;
    // Compared as text, so a member that is renamed, added or moved fails here. priority and
    // reminder_fired are not set above; their 0 and false are the defaults of Item.
    EXPECT_EQ(item_to_json(item).dump(),
        R"({"id":"0b6e2a4c-1f3d-4e5a-9b7c-8d9e0f1a2b3c","title":"Ünïcode “title”","item_type":"task",)"
        R"("source_path":null,"note":null,"category":"do","priority":0,"status":"inbox","scheduled_at":null,)"
        R"("reminder_fired":false,"snoozed_until":null,"completed_at":null,"created_at":"2024-01-01T00:00:00+00:00",)"
        R"("updated_at":"2024-01-01T00:00:00+00:00","file_name":null,"file_extension":null,"file_size":12,"tags":null})");
}

TEST(ItemJson, NewItemNeedsOnlyATitle)
{
    auto const item = new_item_from_json(Json::parse(R"({"title":"x","note":null,"unknown":5})"));
    ASSERT_TRUE(item) << item.error();
    EXPECT_EQ(item->title, "x");
    // A null note counts as not given, and the unknown member is passed over without an error.
    EXPECT_FALSE(item->note || item->item_type || item->priority || item->scheduled_at || item->file_size);

    auto const full = new_item_from_json(Json::parse(
        R"({"title":"a.mp4","item_type":"video","priority":-2147483648,"file_size":9007199254740993,"scheduled_at":""})"));
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(full->priority, -2147483648);
    // This is 2^53 + 1, which a double cannot hold: read through one, it would come back as
    // 9007199254740992.
    EXPECT_EQ(full->file_size, 9007199254740993);
    // An empty string is a value of its own and must not turn into nullopt.
    EXPECT_EQ(full->scheduled_at, "");
}

TEST(ItemJson, ReadersNameTheMemberThatDoesNotFit)
{
    struct Case {
        char const* json;
        char const* expected;
    };
    // 2147483648 is one more than a 32-bit integer holds, and 18446744073709551615 is 2^64 - 1,
    // beyond a signed 64-bit one. Both must be refused and not wrapped round. A null title is
    // reported as missing, not as a wrong type.
    for (auto const& c : {
             Case { R"({})", "missing field `title`" },
             Case { R"({"title":null})", "missing field `title`" },
             Case { R"({"title":7})", "invalid type for field `title`: expected a string" },
             Case { R"({"title":"x","priority":1.5})", "invalid type for field `priority`: expected a 32-bit integer" },
             Case { R"({"title":"x","priority":2147483648})",
                 "invalid type for field `priority`: expected a 32-bit integer" },
             Case { R"({"title":"x","priority":"1"})", "invalid type for field `priority`: expected a 32-bit integer" },
             Case { R"({"title":"x","file_size":18446744073709551615})",
                 "invalid type for field `file_size`: expected a 64-bit integer" },
             Case { R"({"title":"x","tags":["a"]})", "invalid type for field `tags`: expected a string" },
             Case { R"([])", "invalid type: expected an object" },
         })
        EXPECT_EQ(new_item_from_json(Json::parse(c.json)).error(), c.expected) << c.json;
}

TEST(ItemJson, UpdateItemNeedsOnlyAnId)
{
    auto const update = update_item_from_json(Json::parse(R"({"id":"abc","title":null,"status":"done"})"));
    ASSERT_TRUE(update) << update.error();
    EXPECT_EQ(update->id, "abc");
    // For an update, too, null reads the same as a member left out.
    EXPECT_FALSE(update->title);
    EXPECT_EQ(update->status, "done");
    EXPECT_EQ(update_item_from_json(Json::parse(R"({"title":"x"})")).error(), "missing field `id`");
}

TEST(ItemJson, AStoredItemReadsBackAndMayLackItsNullableMembers)
{
    Item item;
    item.id = "i";
    item.title = "t";
    item.item_type = "url";
    item.source_path = "https://example.org";
    item.category = "read";
    item.priority = 3;
    item.status = "done";
    item.reminder_fired = true;
    item.created_at = "c";
    item.updated_at = "u";
    item.file_size = -1;
    EXPECT_EQ(item_from_json(item_to_json(item)), item);

    // note and tags are not set in the item, so leaving them out must read the same as their
    // nulls.
    Json sparse = item_to_json(item);
    sparse.erase("note");
    sparse.erase("tags");
    sparse["extra"] = "ignored";
    EXPECT_EQ(item_from_json(sparse), item);

    // reminder_fired cannot be null, so its absence is an error and is not read as false.
    Json missing = item_to_json(item);
    missing.erase("reminder_fired");
    EXPECT_EQ(item_from_json(missing).error(), "missing field `reminder_fired`");
}

TEST(ItemJson, ListTextIsWhatTheGeneralWriterWrites)
{
    Item plain;
    plain.id = "a";
    plain.title = "Plain";
    plain.item_type = "task";
    plain.category = "do";
    plain.status = "inbox";
    plain.created_at = "2024-01-01T00:00:00+00:00";
    plain.updated_at = plain.created_at;

    Item awkward = plain;
    awkward.id = "b";
    // Mixes what JSON has to escape (quote, backslash, control characters) with what goes through
    // unchanged: 0x7F and UTF-8 sequences of two and four bytes.
    awkward.title = "Quote \" backslash \\ tab \t newline \n bell \x07 del \x7f caf\xc3\xa9 \xf0\x9f\x93\x8e";
    // The length of 12 keeps the text after the NUL; without it the string would end there.
    awkward.note = std::string("nul \0 inside", 12);
    awkward.source_path = "C:\\Users\\Ana\\r\xc3\xa9sum\xc3\xa9.pdf";
    awkward.priority = -2147483647 - 1;
    awkward.reminder_fired = true;
    awkward.file_size = 9223372036854775807;
    awkward.tags = "";

    Item broken = plain;
    broken.id = "c";
    // 0xFF and 0xFE never occur in UTF-8, and the 0xC3 at the end lacks its second byte.
    broken.title = "invalid \xff\xfe bytes \xc3";

    // The replace handler writes U+FFFD for invalid bytes where the default one would throw. Lists
    // of no, one and two items cover the brackets and the comma.
    for (auto const& list : { std::vector<Item> {}, std::vector<Item> { plain }, std::vector<Item> { plain, awkward },
             std::vector<Item> { awkward, broken } })
        EXPECT_EQ(items_json_text(list), items_to_json(list).dump(-1, ' ', false, Json::error_handler_t::replace));
}
