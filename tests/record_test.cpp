/*
 * Fixes how RecordReader picks fields out of a JSON object and the exact wording of its errors. A
 * getter returns a result that holds a value or a message. The plain getters put an optional
 * inside it, so null and missing both succeed as empty; the `_or` forms fall back only when the
 * field is missing, and the `required_` forms refuse both. Aliases are looked up together, and
 * nested records are read by opening a reader on a list item.
 */
#include "core/record.h"

#include <string>

#include <gtest/gtest.h>

#include "core/json.h"

namespace zemlo {
namespace {

using Json = nlohmann::json;

// EXPECT is used because ASSERT macros return without a value, which a function returning Json
// does not allow. A bad text therefore marks the test as failed but does not stop it here.
Json parse(const char* text) {
    auto r = json::parse_strict(text);
    EXPECT_TRUE(r.ok()) << text;
    return r.take();
}

TEST(RecordReader, OpenRefusesAnythingButAnObject) {
    // Lists and null are named by kind alone, while a string is quoted with its content in the
    // message.
    for (const auto& [text, found] : {std::pair{"[]", "sequence"}, std::pair{"null", "null"},
                                      std::pair{"\"x\"", "string \"x\""}}) {
        const Json v = parse(text);
        const auto r = RecordReader::open(v, "NewsItem");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), std::string("invalid type: ") + found + ", expected struct NewsItem");
        // Built directly, the reader fails the same way on its first read.
        EXPECT_EQ(RecordReader(v, "NewsItem").text("id").error(), r.error());
    }
}

TEST(RecordReader, AliasesAndDuplicates) {
    const Json v = parse(R"({"title_en":"A","titleZh":null,"title_zh":"ignored",
                             "ttsUrl":"u","tts_url":"v","x":null,"x_alt":1,"y_2":"b","y_3":"c"})");
    const RecordReader r(v, "NewsItem");

    EXPECT_EQ(r.text({"titleEn", "title_en"}).value(), "A");
    // Only the names asked for count: title_zh is no alias of titleZh here.
    EXPECT_EQ(r.text("titleZh").value(), std::nullopt);

    // Both names are present, so the read fails even though each value alone would be valid text;
    // neither name takes precedence.
    EXPECT_EQ(r.text({"ttsUrl", "tts_url"}).error(), "duplicate field `ttsUrl`");
    // Null still counts as present, and the error names the field's first name even when it
    // is two aliases that collide.
    EXPECT_EQ(r.value({"x", "x_alt"}).error(), "duplicate field `x`");
    EXPECT_EQ(r.text({"y", "y_2", "y_3"}).error(), "duplicate field `y`");
    // presence() does not look for duplicates: the pair that text() has just refused is simply
    // Present.
    EXPECT_EQ(r.presence({"ttsUrl", "tts_url"}), Presence::Present);

    const std::string name = "title_en";
    EXPECT_EQ(r.text(name).value(), "A");
}

TEST(RecordReader, NullMissingAndDefaults) {
    const Json v = parse(R"({"s":null,"b":null,"n":null,"l":null,"o":null,"v":null,
                             "present":"p","zero":0})");
    const RecordReader r(v, "Rec");

    // Presence tells null from missing, which the plain getters below merge. It looks at the key
    // and not at the value, so a 0 still counts as Present.
    EXPECT_EQ(r.presence("s"), Presence::Null);
    EXPECT_EQ(r.presence("absent"), Presence::Missing);
    EXPECT_EQ(r.presence({"absent", "present"}), Presence::Present);
    EXPECT_EQ(r.presence("zero"), Presence::Present);

    // Optional getters: null and missing are both "none".
    for (const char* name : {"s", "absent"}) {
        // value() unwraps the result and the comparison is with the optional inside it, so this
        // expects success without a value, not an error.
        EXPECT_EQ(r.text(name).value(), std::nullopt);
        EXPECT_EQ(r.boolean(name).value(), std::nullopt);
        EXPECT_EQ(r.i64(name).value(), std::nullopt);
        EXPECT_EQ(r.i32(name).value(), std::nullopt);
        EXPECT_EQ(r.number(name).value(), std::nullopt);
        // Even the untyped getter turns null into none. A caller that must tell the two apart has
        // to ask presence().
        EXPECT_EQ(r.value(name).value(), std::nullopt);
        EXPECT_EQ(r.text_list(name).value(), std::nullopt);
        EXPECT_EQ(r.object(name).value(), std::nullopt);
        EXPECT_EQ(r.list(name).value(), std::nullopt);
    }

    // Defaulted fields: missing takes the default, null is a type error.
    EXPECT_EQ(r.text_or("absent", "dflt").value(), "dflt");
    EXPECT_EQ(r.boolean_or("absent", true).value(), true);
    EXPECT_EQ(r.i64_or("absent", 7).value(), 7);
    EXPECT_EQ(r.i32_or("absent", -7).value(), -7);
    EXPECT_EQ(r.number_or("absent", 0.5).value(), 0.5);
    EXPECT_TRUE(r.text_list_or_empty("absent").value().empty());
    EXPECT_TRUE(r.list_or_empty("absent").value().empty());

    // The default does not stand in for null: a field that is there with the wrong type is an
    // error whatever default was passed.
    EXPECT_EQ(r.text_or("s", "").error(), "invalid type: null, expected a string");
    EXPECT_EQ(r.boolean_or("b", false).error(), "invalid type: null, expected a boolean");
    EXPECT_EQ(r.i64_or("n", 0).error(), "invalid type: null, expected i64");
    EXPECT_EQ(r.text_list_or_empty("l").error(), "invalid type: null, expected a sequence");
    EXPECT_EQ(r.list_or_empty("l").error(), "invalid type: null, expected a sequence");
    EXPECT_EQ(r.text_or("present", "dflt").value(), "p");
    // A present 0 wins over the default 9, so falling back depends on absence and not on a zero
    // value.
    EXPECT_EQ(r.i64_or("zero", 9).value(), 0);

    // With several names accepted, the message gives only the first one.
    EXPECT_EQ(r.required_text({"id", "_id"}).error(), "missing field `id`");
    EXPECT_EQ(r.required_i64("expires_at").error(), "missing field `expires_at`");
    EXPECT_EQ(r.required_text("s").error(), "invalid type: null, expected a string");
    EXPECT_EQ(r.required_text("present").value(), "p");
}

TEST(RecordReader, TypedValues) {
    const Json v = parse(R"({"weight":-7,"big":3000000000,"frac":1.5,"score":3,"flag":true,
                             "tags":["a","b"],"mixed":["a",2],"obj":{"k":[1]},"arr":[1,"x",{}],
                             "text":"中文 ","num":"5","expires":1700000000000})");
    const RecordReader r(v, "Rec");

    EXPECT_EQ(r.i32("weight").value(), -7);
    // 3000000000 is above the 32-bit maximum of 2147483647 but fits in 64 bits. The same field
    // read as i32 further down is an invalid value, not an invalid type.
    EXPECT_EQ(r.i64("big").value(), 3000000000LL);
    EXPECT_EQ(r.i64("expires").value(), 1700000000000LL);
    // An integer is accepted where a floating number is wanted, but not the reverse: 1.5 is
    // refused by both integer getters rather than rounded.
    EXPECT_EQ(r.number("score").value(), 3.0);
    EXPECT_EQ(r.number("frac").value(), 1.5);
    EXPECT_EQ(r.boolean("flag").value(), true);
    // The trailing blank survives, so callers that want trimmed text must trim it themselves.
    EXPECT_EQ(r.text("text").value(), "中文 ");
    EXPECT_EQ(r.text_list("tags").value(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(r.object("obj").value(), Json::parse(R"({"k":[1]})"));
    EXPECT_EQ(r.value("obj").value(), Json::parse(R"({"k":[1]})"));
    EXPECT_EQ(r.list("arr").value()->size(), 3u);

    EXPECT_EQ(r.i32("big").error(), "invalid value: integer `3000000000`, expected i32");
    EXPECT_EQ(r.i32("frac").error(), "invalid type: floating point `1.5`, expected i32");
    EXPECT_EQ(r.i64("frac").error(), "invalid type: floating point `1.5`, expected i64");
    // Text that looks like a number is not converted, for integer and floating getters alike.
    EXPECT_EQ(r.i32("num").error(), "invalid type: string \"5\", expected i32");
    EXPECT_EQ(r.number("num").error(), "invalid type: string \"5\", expected f64");
    EXPECT_EQ(r.text("weight").error(), "invalid type: integer `-7`, expected a string");
    EXPECT_EQ(r.boolean("text").error(), "invalid type: string \"中文 \", expected a boolean");
    // The message is about the offending element, 2, and carries neither its index nor the field
    // name. list() accepts such mixed content because it does not check element types.
    EXPECT_EQ(r.text_list("mixed").error(), "invalid type: integer `2`, expected a string");
    EXPECT_EQ(r.text_list("text").error(), "invalid type: string \"中文 \", expected a sequence");
    EXPECT_EQ(r.object("arr").error(), "invalid type: sequence, expected a map");
    EXPECT_EQ(r.list("obj").error(), "invalid type: map, expected a sequence");
}

// A nested record read the way a command reads one item of a reply.
TEST(RecordReader, NestedRecordsComposeWithOpen) {
    const Json v = parse(R"({"items":[{"id":"1","tts_url":"u"},{"id":2}]})");
    const RecordReader reply(v, "Reply");
    const auto items = reply.list_or_empty("items");
    ASSERT_TRUE(items.ok());

    const auto first = RecordReader::open(items.value()[0], "Item");
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.value().required_text("id").value(), "1");
    EXPECT_EQ(first.value().text({"ttsUrl", "tts_url"}).value(), "u");

    // open() checks only that the item is an object, so this one opens despite its numeric id; the
    // error appears when the id is read.
    const auto second = RecordReader::open(items.value()[1], "Item");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value().required_text("id").error(),
              "invalid type: integer `2`, expected a string");
}

}  // namespace
}  // namespace zemlo
