/*
 * Checks a direct reader for flat JSON lists against the general route of parsing the whole text
 * and then reading each element. The direct reader may decline a text by returning nothing, but it
 * must not accept what the general route refuses or give different rows. Each text in the table
 * goes through both, so a new row needs no expected value, only whether the direct reader has to
 * manage it.
 */
#include "core/record_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"

namespace zemlo {
namespace {

using namespace std::string_literals;

struct Row {
    std::string id;
    // The non-empty default makes a difference visible: if one route cleared a missing tag and the
    // other left this text in place, the rows would not compare equal.
    std::optional<std::string> tag = "dropped when missing";
    std::int32_t n = 3;
    std::optional<std::int64_t> big;
    std::string kind = "plain";

    static constexpr auto schema() {
        using R = Row;
        return record::Schema{
            "Row",
            record::required("id", &R::id),
            record::optional({"tag", "tag_alias"}, &R::tag),
            record::defaulted("n", &R::n),
            record::optional("big", &R::big),
            record::defaulted("kind", &R::kind),
        };
    }

    bool operator==(const Row&) const = default;
};

static_assert(record::Flat<Row>);

// The general way: the whole value parsed strictly, then every element read by the table.
Result<std::vector<Row>> read_whole(std::string_view text) {
    const nlohmann::json value = ZTRY(json::parse_strict(text));
    if (!value.is_array()) return json::invalid_type(value, json::kExpectList);
    std::vector<Row> out;
    // One element that can't be read fails the whole list, so there is no partial result to
    // compare.
    for (const auto& element : value) out.push_back(ZTRY(record::read<Row>(element)));
    return out;
}

TEST(FlatList, ReadsWhatTheGeneralWayReads) {
    struct Case {
        // Texts holding a zero byte are written with the s suffix. Without it the conversion from
        // a character pointer would stop at that byte, and the row with the zero after the closing
        // bracket would turn into a valid list.
        std::string text;
        bool plain;  // read here; otherwise the general way may be left to decide
    };
    const std::vector<Case> cases = {
        {"[]", true},
        {" \n[ ] \t", true},
        {R"([{"id":"a","tag":"t","n":-5,"big":123456789012345678,"kind":"k"}])", true},
        {R"([{"id":"a"},{"id":"b","tag":null},{"id":"c","tag_alias":"t"}])", true},
        {R"([{"id":"分类 1","n":0,"big":-1}])", true},
        {"[ {\r\n \"id\" : \"a\" ,\t\"n\" : 7 } , {\"id\":\"b\"} ]\n", true},
        {R"([{"id":"a","n":2147483647},{"id":"b","n":-2147483648}])", true},
        {R"([{"kind":"k","n":1,"id":"a"}])", true},
        {R"([{"id":""},{"id":"a"}])", true},
        // Given twice, under one name or two.
        {R"([{"id":"a","id":"b"}])", false},
        {R"([{"id":"a","tag":"x","tag_alias":"y"}])", false},
        {R"([{"id":"a","tag":null,"tag_alias":null}])", false},
        // Missing, null where it cannot be, of another kind.
        {R"([{"n":1}])", false},
        {R"([{"id":null}])", false},
        {R"([{"id":"a","n":null}])", false},
        {R"([{"id":"a","kind":null}])", false},
        {R"([{"id":1}])", false},
        {R"([{"id":"a","n":"1"}])", false},
        {R"([{"id":"a","n":true}])", false},
        {R"([{"id":"a","tag":5}])", false},
        {R"([{"id":["a"]}])", false},
        // Numbers outside the plain form or the member's range.
        {R"([{"id":"a","n":1.0}])", false},
        {R"([{"id":"a","n":1e2}])", false},
        {R"([{"id":"a","n":2147483648}])", false},
        {R"([{"id":"a","n":-2147483649}])", false},
        {R"([{"id":"a","n":01}])", false},
        {R"([{"id":"a","n":-0}])", false},
        {R"([{"id":"a","n":-}])", false},
        {R"([{"id":"a","n":1x}])", false},
        {R"([{"id":"a","big":9223372036854775807}])", false},
        {R"([{"id":"a","big":-9223372036854775808}])", false},
        {R"([{"id":"a","big":18446744073709551616}])", false},
        // Members the table does not name, escapes, bytes a text cannot hold.
        {R"([{"id":"a","extra":{"x":[1,{"id":2}]}}])", false},
        {R"([{"id":"\u5206\"q\\"}])", false},
        {R"([{"id":"\ud83d\ude00"}])", false},
        {R"([{"id":"\ud83d"}])", false},
        {"[{\"id\":\"a\tb\"}]", false},
        {"[{\"id\":\"\xff\"}]", false},
        {"[{\"id\":\"\xed\xa0\x80\"}]", false},
        {"[{\"id\":\"\xc0\xaf\"}]", false},
        // Not a plain list of objects.
        {R"([{"id":"a"}] x)", false},
        {"[{\"id\":\"a\"}]\0"s, false},
        {"[{\"id\":\"a\0\"}]"s, false},
        {R"([{"id":"a"},])", false},
        {R"([{"id":"a",}])", false},
        {R"([{"id":"a"})", false},
        {R"([{"id":"a"} {"id":"b"}])", false},
        {R"([{"id" "a"}])", false},
        {R"([{"id":"a)", false},
        {R"({"id":"a"})", false},
        {"[1]", false},
        {"[[]]", false},
        {"[null]", false},
        {R"([{"id":"a","tag":nul}])", false},
        {"", false},
        {"nope", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto whole = read_whole(c.text);
        const auto flat = record::read_flat_list<Row>(c.text);
        // Without this check a reader that declined everything would pass, since the comparison
        // below is skipped when it returns nothing.
        if (c.plain) {
            ASSERT_TRUE(flat.has_value());
            ASSERT_TRUE(whole.ok()) << whole.error();
        }
        // When the general route fails, declining is the only correct answer. When it succeeds,
        // the direct reader may decline or must give equal rows.
        if (!whole.ok()) {
            EXPECT_FALSE(flat.has_value());
        } else if (flat) {
            EXPECT_EQ(*flat, whole.value());
        }
    }
}

}  // namespace
}  // namespace zemlo
