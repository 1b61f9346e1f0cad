/*
 * Checks the JSON helpers, with nlohmann::json supplying many of the inputs and expected results.
 * The parsing tests feed text to parse_strict, which yields a value or an error text, and cover
 * refusals, number kinds and the nesting limit. The writing tests compare compact, the append
 * helpers and sort_members with exact bytes, so member order and the replacement of bad UTF-8
 * count. The tests share no state.
 */
#include "core/json.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace zemlo {
namespace {

using Json = nlohmann::json;

TEST(ParseStrict, RefusesWhatTheLenientParserAccepts) {
    struct Case {
        std::string text;
        std::string error_part;
    };
    // Columns count from 1 and a duplicate is reported at the closing quote of the repeated name:
    // in the first case the text up to the comma fills columns 1 to 7 and the second "a" columns 8
    // to 10. A newline restarts the count. Texts holding a NUL are built with an explicit length,
    // since the plain constructor would stop at that byte: 7 characters of JSON, the NUL and 7 of
    // garbage make 15.
    const Case cases[] = {
        {R"({"a":1,"a":2})", "duplicate field `a` at line 1 column 10"},
        {"{\"x\":[{\"b\":1},\n {\"b\":1,\"b\":3}]}", "duplicate field `b` at line 2 column 11"},
        {R"({"o":{"k":null,"k":null}})", "duplicate field `k`"},
        {R"({"a":1} x)", "expected end of input"},
        {R"({"a":1}{})", "expected end of input"},
        {"", "unexpected end of input"},
        {"   ", "unexpected end of input"},
        {R"({"a":1,})", "parse error"},
        {R"({'a':1})", "parse error"},
        {"[01]", "parse error"},
        {"[NaN]", "parse error"},
        {"/*c*/ {}", "parse error"},
        {"\"\xff\"", "ill-formed UTF-8"},
        {"\"\xc3\"", "ill-formed UTF-8"},
        {"\"\xed\xa0\x80\"", "ill-formed UTF-8"},  // encoded surrogate
        {R"(["\ud800"])", "surrogate"},
        {"{\"\xe4\xb8\"}", "ill-formed UTF-8"},
        {"[1e400]", "number overflow"},
        {std::string("{\"a\":1}\0garbage", 15), "trailing characters at line 1 column 8"},
        {std::string("[1]\n \0", 6), "trailing characters at line 2 column 2"},
        {std::string("\"a\0b\"", 5), "parse error"},
    };
    for (const auto& c : cases) {
        const auto r = json::parse_strict(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error().find(c.error_part), std::string::npos) << c.text << " -> " << r.error();
    }
}

TEST(ParseStrict, SameNameInDifferentObjectsIsNoDuplicate) {
    const auto r = json::parse_strict(R"({"a":{"a":1},"b":[{"a":1},{"a":2}]})");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), Json::parse(R"({"a":{"a":1},"b":[{"a":1},{"a":2}]})"));
}

TEST(ParseStrict, BuildsTheSameValueAsNlohmann) {
    const std::string text =
        " {\"s\":\"\\u00e9\\n\xe4\xb8\xad\",\"n\":[0,-1,1.5,true,false,null,{}],"
        "\"o\":{\"z\":[[]],\"a\":\"\"},\"e\":1E2} ";
    const auto r = json::parse_strict(text);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), Json::parse(text));
}

TEST(ParseStrict, KeepsNumberKinds) {
    struct Case {
        const char* text;
        Json::value_t kind;
    };
    // The kind follows from spelling and range. A fraction or exponent makes a float even of a
    // whole number, and a negative integer is signed, down to -2^63. 2^63 no longer fits signed 64
    // bits but fits unsigned, which lasts to 2^64 - 1; 2^64 itself falls back to float.
    const Case cases[] = {
        {"80", Json::value_t::number_unsigned},
        {"-80", Json::value_t::number_integer},
        {"80.0", Json::value_t::number_float},
        {"8e1", Json::value_t::number_float},
        {"-9223372036854775808", Json::value_t::number_integer},
        {"9223372036854775808", Json::value_t::number_unsigned},
        {"18446744073709551615", Json::value_t::number_unsigned},
        {"18446744073709551616", Json::value_t::number_float},
    };
    for (const auto& c : cases) {
        const auto r = json::parse_strict(c.text);
        ASSERT_TRUE(r.ok()) << c.text;
        EXPECT_EQ(r.value().type(), c.kind) << c.text;
    }
    EXPECT_EQ(json::parse_strict("9223372036854775808").value().get<std::uint64_t>(),
              9223372036854775808ULL);
}

TEST(ParseStrict, LimitsNesting) {
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    EXPECT_TRUE(json::parse_strict(nested(json::kMaxDepth)).ok());
    const auto deep = json::parse_strict(nested(json::kMaxDepth + 1));
    ASSERT_FALSE(deep.ok());
    // The first bracket beyond the limit is the 129th character, which ties this text to a
    // kMaxDepth of 128; changing the constant means changing the column here.
    EXPECT_EQ(deep.error(), "recursion limit exceeded at line 1 column 129");
    // Far beyond the limit: refused early, without building or recursing.
    EXPECT_FALSE(json::parse_strict(std::string(1000000, '[')).ok());
}

TEST(Compact, FreeFormMapsSortByteWiseRecordsKeepOrder) {
    // Json keeps its members in a std::map, so names sort by their bytes: Z (0x5A) comes before
    // the lower-case letters, and é, whose first byte is 0xC3, after them.
    const Json map = Json::parse(R"({"results":[],"query":"q","engine":"e","Z":1,"é":2})");
    EXPECT_EQ(json::compact(map),
              "{\"Z\":1,\"engine\":\"e\",\"query\":\"q\",\"results\":[],\"é\":2}");

    nlohmann::ordered_json record;
    record["usedBytes"] = 0;
    record["quotaBytes"] = 0;
    record["status"] = "offline";
    EXPECT_EQ(json::compact(record), R"({"usedBytes":0,"quotaBytes":0,"status":"offline"})");
}

TEST(SortMembers, OrdersLikeTheMapAtEveryDepth) {
    const char* cases[] = {
        R"({"b":1,"a":{"y":[{"d":1,"c":2}],"x":null},"Z":[],"\u00e9":0})",
        R"({"a":1,"b":{"c":2}})",
        R"([{"q":1,"p":[{"s":1,"r":2}]},3,"t"])",
        R"({})",
        R"("plain")",
    };
    for (const char* text : cases) {
        auto value = nlohmann::ordered_json::parse(text);
        // Converting to the map-backed type sorts the members independently of sort_members, which
        // gives the text to compare with.
        const Json as_map(value);
        json::sort_members(value);
        EXPECT_EQ(json::compact(value), json::compact(as_map)) << text;
    }

    // A name given twice keeps its first value, as the map built from the members does.
    nlohmann::ordered_json twice = nlohmann::ordered_json::object();
    auto& members = twice.get_ref<nlohmann::ordered_json::object_t&>();
    // Calling the underlying vector's emplace_back skips the lookup by name that ordered_map does
    // on insertion, so k can enter the object twice.
    members.Container::emplace_back("k", 1);
    members.Container::emplace_back("a", 2);
    members.Container::emplace_back("k", 3);
    const Json as_map(twice);
    json::sort_members(twice);
    EXPECT_EQ(json::compact(twice), R"({"a":2,"k":1})");
    EXPECT_EQ(json::compact(twice), json::compact(as_map));
}

TEST(Compact, WritesTextAsUtf8AndNeverThrows) {
    const Json v = {{"a", "专注 模式"}, {"b", "tab\there \"q\" \x01"}, {"c", nullptr}, {"d", 80.0}};
    EXPECT_EQ(json::compact(v),
              "{\"a\":\"专注 模式\",\"b\":\"tab\\there \\\"q\\\" \\u0001\",\"c\":null,\"d\":80.0}");

    const Json bad = {{"k\xc3", "x\xff\xfey"}};
    // Each stray byte turns into its own U+FFFD (EF BF BD), so FF FE between x and y gives two of
    // them. Member names are repaired in the same way as values.
    EXPECT_EQ(json::compact(bad), "{\"k\xEF\xBF\xBD\":\"x\xEF\xBF\xBD\xEF\xBF\xBDy\"}");
    EXPECT_EQ(json::compact(nlohmann::ordered_json("\xff")), "\"\xEF\xBF\xBD\"");
}

TEST(Compact, AppendedScalarsReadAsTheirCompactText) {
    for (const std::string text : {"", "专注", "a\"b\\c/", "\x1f\x7f", "x\xff\xc3", "\xe4\xb8"}) {
        std::string out = "[";
        json::append_text(out, text);
        // The opening bracket shows that the helper adds to the text already in the string and
        // does not replace it.
        EXPECT_EQ(out, "[" + json::compact(Json(text))) << text;
    }
    for (const std::int64_t n : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-7},
                                 std::int64_t{0}, std::numeric_limits<std::int64_t>::max()}) {
        std::string out;
        json::append_integer(out, n);
        EXPECT_EQ(out, json::compact(Json(n)));
    }
    std::string out;
    json::append_float(out, 80.0);
    json::append_bool(out, false);
    EXPECT_EQ(out, "80.0false");
}

TEST(DescribeFound, NamesValuesLikeTheTypeErrorsDo) {
    struct Case {
        Json value;
        const char* text;
    };
    // Integers just past the signed 32-bit and 64-bit ranges print exactly. Floats keep a decimal
    // part and avoid the exponent form, so 1e21 is written out in full, and -0.0 keeps its sign.
    // Quotes, backslashes and newlines in strings are escaped, while arrays and objects are named
    // by kind only.
    const Case cases[] = {
        {nullptr, "null"},
        {true, "boolean `true`"},
        {false, "boolean `false`"},
        {5, "integer `5`"},
        {-2147483649LL, "integer `-2147483649`"},
        {9223372036854775808ULL, "integer `9223372036854775808`"},
        {80.5, "floating point `80.5`"},
        {80.0, "floating point `80.0`"},
        {-0.0, "floating point `-0.0`"},
        {0.1, "floating point `0.1`"},
        {1e21, "floating point `1000000000000000000000.0`"},
        {"abc", "string \"abc\""},
        {"中\"\\\n", "string \"中\\\"\\\\\\n\""},
        {Json::array({1}), "sequence"},
        {Json::object(), "map"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::describe_found(c.value), c.text);
}

}  // namespace
}  // namespace zemlo
