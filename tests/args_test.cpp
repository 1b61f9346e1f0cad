/*
 * Pins down how ArgReader turns a command's payload into typed values, and the exact wording of
 * its errors. Most tests are tables: run_cases parses the JSON of a row, read() calls the reader
 * method chosen by its Kind, show() flattens the result into one string, and expected() builds the
 * string to compare it with. The remaining tests cover payloads that are not JSON objects, byte
 * payloads, custom type names and the order in which bad keys are reported. The table helpers
 * share the fixed command "cmd_x" and key "k".
 */
#include "core/args.h"

#include <string>

#include <gtest/gtest.h>

#include "core/json.h"

namespace zemlo {
namespace {

using Json = nlohmann::json;

// Lets a table row select an ArgReader method as plain data. A new value needs a case in read()
// and an entry in the list of BytesPayloadFailsEveryKind.
enum class Kind { RequiredText, Text, TextList, AnyJson, I32, I64, Bool, Object, ObjectList };

// For readers whose value must be present. Results that hold an optional go to the overload below,
// which is the more specialised template.
template <class T>
std::string show(const Result<T>& r) {
    if (!r.ok()) return "err:" + r.error();
    return "ok:" + json::compact(Json(r.value()));
}

template <class T>
std::string show(const Result<std::optional<T>>& r) {
    if (!r.ok()) return "err:" + r.error();
    // No quotes here, so an absent value differs from the string "none", which would show as
    // "ok:\"none\"".
    if (!r.value()) return "ok:none";
    return "ok:" + json::compact(Json(*r.value()));
}

// The command and key used here appear again in the prefix that expected() builds; change them
// together.
std::string read(Kind kind, const InvokePayload& payload) {
    const ArgReader args("cmd_x", payload);
    switch (kind) {
        case Kind::RequiredText:
            return show(args.required_text("k"));
        case Kind::Text:
            return show(args.optional_text("k"));
        case Kind::TextList:
            return show(args.optional_text_list("k"));
        case Kind::AnyJson:
            return show(args.optional_json("k"));
        case Kind::I32:
            return show(args.optional_i32("k"));
        case Kind::I64:
            return show(args.optional_i64("k"));
        case Kind::Bool:
            return show(args.optional_bool("k"));
        case Kind::Object:
            return show(args.required_object("k"));
        case Kind::ObjectList:
            return show(args.optional_object_list("k"));
    }
    return "";
}

// A row with malformed JSON counts as a test failure and prints its text, so a typo in a table is
// not mistaken for a reader error.
InvokePayload payload_of(const std::string& text) {
    auto parsed = json::parse_strict(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.take();
}

// One table row: the reader to call, the whole payload as JSON text, and the expected result in
// short form.
struct Case {
    Kind kind;
    const char* args;
    // "=" followed by the compact value read ("=none" when not given), or the error's cause.
    const char* want;
};

// "=80" becomes "ok:80" and "=none" becomes "ok:none"; other texts get the common error prefix.
// `want` must not be empty, since its first character is read.
std::string expected(const Case& c) {
    const std::string want = c.want;
    if (want.front() == '=') return "ok:" + want.substr(1);
    return "err:invalid args `k` for command `cmd_x`: " + want;
}

void run_cases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        // EXPECT rather than ASSERT, so one failing row does not hide the others; the payload is
        // printed to identify the row.
        EXPECT_EQ(read(c.kind, payload_of(c.args)), expected(c)) << c.args;
    }
}

// A required text tells a missing key from a null: the first is reported as missing, the second as
// a wrong type. The optional readers treat both as not given.
TEST(ArgReader, Texts) {
    // Keys must match exactly, so "K" and "k " do not count as "k". Text comes back unchanged,
    // with its outer blanks, and an empty string is a value. A list with one bad element fails as
    // a whole, and the error describes that element: for ["a",1] it is the integer 1.
    run_cases({
        {Kind::RequiredText, R"({})", "command cmd_x missing required key k"},
        {Kind::RequiredText, R"({"K":"a","k ":"b"})", "command cmd_x missing required key k"},
        {Kind::RequiredText, R"({"k":null})", "invalid type: null, expected a string"},
        {Kind::RequiredText, R"({"k":""})", R"(="")"},
        {Kind::RequiredText, R"({"k":"  Focus Mode "})", R"(="  Focus Mode ")"},
        {Kind::RequiredText, R"({"k":"专注模式"})", R"(="专注模式")"},
        {Kind::RequiredText, R"({"k":80})", "invalid type: integer `80`, expected a string"},
        {Kind::RequiredText, R"({"k":true})", "invalid type: boolean `true`, expected a string"},
        {Kind::RequiredText, R"({"k":80.5})",
         "invalid type: floating point `80.5`, expected a string"},
        {Kind::RequiredText, R"({"k":["a"]})", "invalid type: sequence, expected a string"},
        {Kind::RequiredText, R"({"k":{}})", "invalid type: map, expected a string"},

        {Kind::Text, R"({})", "=none"},
        {Kind::Text, R"({"k":null})", "=none"},
        {Kind::Text, R"({"k":""})", R"(="")"},
        {Kind::Text, R"({"k":"新闻 news"})", R"(="新闻 news")"},
        {Kind::Text, R"({"k":0})", "invalid type: integer `0`, expected a string"},
        {Kind::Text, R"({"k":false})", "invalid type: boolean `false`, expected a string"},

        {Kind::TextList, R"({})", "=none"},
        {Kind::TextList, R"({"k":null})", "=none"},
        {Kind::TextList, R"({"k":[]})", "=[]"},
        {Kind::TextList, R"({"k":["b","a","b"]})", R"(=["b","a","b"])"},
        {Kind::TextList, R"({"k":"a"})", "invalid type: string \"a\", expected a sequence"},
        {Kind::TextList, R"({"k":{"0":"a"}})", "invalid type: map, expected a sequence"},
        {Kind::TextList, R"({"k":["a",1]})", "invalid type: integer `1`, expected a string"},
        {Kind::TextList, R"({"k":["a",null]})", "invalid type: null, expected a string"},
    });
}

// Two kinds of failure are kept apart: a whole number outside the range is an "invalid value",
// while anything that is not an integer is an "invalid type". Both ends of each range are tested
// together with a neighbour just outside it.
TEST(ArgReader, Integers) {
    // 80.0 and 8e1 are refused although they are whole, because the JSON parser reads them as
    // floating point. 9223372036854775808 is one above the i64 maximum but still fits an unsigned
    // 64-bit integer, so it is reported as an integer. 18446744073709551616 fits no 64-bit
    // integer, is parsed as floating point and therefore fails with the other message.
    run_cases({
        {Kind::I32, R"({})", "=none"},
        {Kind::I32, R"({"k":null})", "=none"},
        {Kind::I32, R"({"k":80})", "=80"},
        {Kind::I32, R"({"k":-80})", "=-80"},
        {Kind::I32, R"({"k":2147483647})", "=2147483647"},
        {Kind::I32, R"({"k":-2147483648})", "=-2147483648"},
        {Kind::I32, R"({"k":2147483648})", "invalid value: integer `2147483648`, expected i32"},
        {Kind::I32, R"({"k":-2147483649})", "invalid value: integer `-2147483649`, expected i32"},
        {Kind::I32, R"({"k":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i32"},
        {Kind::I32, R"({"k":80.5})", "invalid type: floating point `80.5`, expected i32"},
        {Kind::I32, R"({"k":80.0})", "invalid type: floating point `80.0`, expected i32"},
        {Kind::I32, R"({"k":8e1})", "invalid type: floating point `80.0`, expected i32"},
        {Kind::I32, R"({"k":"80"})", "invalid type: string \"80\", expected i32"},
        {Kind::I32, R"({"k":true})", "invalid type: boolean `true`, expected i32"},
        {Kind::I32, R"({"k":[80]})", "invalid type: sequence, expected i32"},

        {Kind::I64, R"({})", "=none"},
        {Kind::I64, R"({"k":null})", "=none"},
        {Kind::I64, R"({"k":2147483648})", "=2147483648"},
        {Kind::I64, R"({"k":-2147483649})", "=-2147483649"},
        {Kind::I64, R"({"k":9223372036854775807})", "=9223372036854775807"},
        {Kind::I64, R"({"k":-9223372036854775808})", "=-9223372036854775808"},
        {Kind::I64, R"({"k":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {Kind::I64, R"({"k":18446744073709551616})",
         "invalid type: floating point `18446744073709551616.0`, expected i64"},
        {Kind::I64, R"({"k":80.5})", "invalid type: floating point `80.5`, expected i64"},
        {Kind::I64, R"({"k":80.0})", "invalid type: floating point `80.0`, expected i64"},
        {Kind::I64, R"({"k":"80"})", "invalid type: string \"80\", expected i64"},
        {Kind::I64, R"({"k":true})", "invalid type: boolean `true`, expected i64"},
    });
}

// Nothing is converted to a boolean: "true" as text and 0 as a number both fail.
TEST(ArgReader, BooleansAndAnyJson) {
    // The JSON reader accepts every type here except null, which counts as not given at the top
    // but is kept inside an array. 80.0 keeps its fraction, and object members come out sorted by
    // name, so {"b":…,"a":…} is expected with "a" first.
    run_cases({
        {Kind::Bool, R"({})", "=none"},
        {Kind::Bool, R"({"k":null})", "=none"},
        {Kind::Bool, R"({"k":true})", "=true"},
        {Kind::Bool, R"({"k":false})", "=false"},
        {Kind::Bool, R"({"k":"true"})", "invalid type: string \"true\", expected a boolean"},
        {Kind::Bool, R"({"k":0})", "invalid type: integer `0`, expected a boolean"},
        {Kind::Bool, R"({"k":80.5})", "invalid type: floating point `80.5`, expected a boolean"},

        {Kind::AnyJson, R"({})", "=none"},
        {Kind::AnyJson, R"({"k":null})", "=none"},
        {Kind::AnyJson, R"({"k":false})", "=false"},
        {Kind::AnyJson, R"({"k":80.0})", "=80.0"},
        {Kind::AnyJson, R"({"k":"80"})", R"(="80")"},
        {Kind::AnyJson, R"({"k":{"b":[1,null],"a":{}}})", R"(={"a":{},"b":[1,null]})"},
    });
}

// A single record is required, so a missing key is an error, whereas a list of records is optional
// and may be absent or null.
TEST(ArgReader, Records) {
    // Only the outer shape is checked: unknown members such as "extra" pass through, and an empty
    // object is accepted. In a list each element must be an object, so a null element is an error
    // even though a null list is not.
    run_cases({
        {Kind::Object, R"({})", "command cmd_x missing required key k"},
        {Kind::Object, R"({"k":null})", "invalid type: null, expected a map"},
        {Kind::Object, R"({"k":{}})", "={}"},
        {Kind::Object, R"({"k":{"title":"t","extra":1}})", R"(={"extra":1,"title":"t"})"},
        {Kind::Object, R"({"k":[]})", "invalid type: sequence, expected a map"},
        {Kind::Object, R"({"k":"x"})", "invalid type: string \"x\", expected a map"},
        {Kind::Object, R"({"k":true})", "invalid type: boolean `true`, expected a map"},

        {Kind::ObjectList, R"({})", "=none"},
        {Kind::ObjectList, R"({"k":null})", "=none"},
        {Kind::ObjectList, R"({"k":[]})", "=[]"},
        {Kind::ObjectList, R"({"k":[{"a":1},{}]})", R"(=[{"a":1},{}])"},
        {Kind::ObjectList, R"({"k":{}})", "invalid type: map, expected a sequence"},
        {Kind::ObjectList, R"({"k":[{},2]})", "invalid type: integer `2`, expected a map"},
        {Kind::ObjectList, R"({"k":[null]})", "invalid type: null, expected a map"},
    });
}

// The second argument replaces the words "a map" after "expected" in the error, and the rest of
// the message stays the same.
TEST(ArgReader, RecordTypeErrorCanNameTheRecord) {
    const InvokePayload payload = payload_of(R"({"item":"x"})");
    const ArgReader args("create_memo", payload);
    EXPECT_EQ(args.required_object("item", "struct MemoInput").error(),
              "invalid args `item` for command `create_memo`: invalid type: string \"x\", "
              "expected struct MemoInput");
    // fail() lets a command report a problem it found itself, such as a missing field inside the
    // record, with the same prefix as the reader's own errors.
    EXPECT_EQ(args.fail("item", "missing field `title`").text,
              "invalid args `item` for command `create_memo`: missing field `title`");
}

// Such a payload behaves like an empty object: required keys are missing and optional ones are not
// given.
TEST(ArgReader, PayloadThatIsNoObjectHasNoKeys) {
    // Two of the payloads contain the text "k", as an array element and as a bare string, to show
    // that only an object member counts as a key.
    for (const char* text : {"null", "[]", R"(["k"])", R"("k")", "5"}) {
        EXPECT_EQ(read(Kind::RequiredText, payload_of(text)),
                  "err:invalid args `k` for command `cmd_x`: command cmd_x missing required key k")
            << text;
        EXPECT_EQ(read(Kind::Text, payload_of(text)), "ok:none") << text;
        EXPECT_EQ(read(Kind::I32, payload_of(text)), "ok:none") << text;
    }
}

// Here the optional readers fail too: a byte payload is an error, not an absent value.
TEST(ArgReader, BytesPayloadFailsEveryKind) {
    // These bytes spell "{}", which would be an empty object if it were parsed; the expected error
    // shows that bytes are not read as JSON.
    const InvokePayload bytes = std::vector<std::uint8_t>{'{', '}'};
    const std::string error =
        "err:invalid args `k` for command `cmd_x`: command cmd_x expected a value for key k but "
        "the IPC call used a bytes payload";
    for (const Kind kind : {Kind::RequiredText, Kind::Text, Kind::TextList, Kind::AnyJson,
                            Kind::I32, Kind::I64, Kind::Bool, Kind::Object, Kind::ObjectList}) {
        // The enum class cannot be streamed, so a failure prints its position: 0 is RequiredText,
        // 8 is ObjectList.
        EXPECT_EQ(read(kind, bytes), error) << static_cast<int>(kind);
    }
}

// Reads like a command with two required texts: `query` first, then `engine`.
Result<std::string> query_then_engine(const InvokePayload& payload) {
    const ArgReader args("ai_search_external", payload);
    // ZTRY returns on the first error, so `engine` is not read once `query` has failed.
    std::string query = ZTRY(args.required_text("query"));
    std::string engine = ZTRY(args.required_text("engine"));
    return query + "|" + engine;
}

// The order of the reads decides which error is reported, not the order of the members. In the
// second row `engine` comes first in the JSON and is wrong as well, yet the error is about
// `query`.
TEST(ArgReader, FirstBadKeyInReadingOrderWins) {
    // `want` is the full error text, because expected() only knows the key "k" and the command
    // "cmd_x".
    struct Row {
        const char* args;
        const char* want;
    };
    const Row rows[] = {
        {R"({})",
         "invalid args `query` for command `ai_search_external`: command "
         "ai_search_external missing required key query"},
        {R"({"engine":1,"query":null})",
         "invalid args `query` for command `ai_search_external`: invalid type: null, expected a "
         "string"},
        {R"({"query":"q"})",
         "invalid args `engine` for command `ai_search_external`: command "
         "ai_search_external missing required key engine"},
        {R"({"query":"q","engine":false})",
         "invalid args `engine` for command `ai_search_external`: invalid type: boolean `false`, "
         "expected a string"},
    };
    for (const auto& row : rows) {
        const auto r = query_then_engine(payload_of(row.args));
        // Stops the test here, since the next line reads the error, which exists only on failure.
        ASSERT_FALSE(r.ok()) << row.args;
        EXPECT_EQ(r.error(), row.want);
    }
    // With both keys valid their order in the JSON does not matter, and the blanks around and
    // inside the query survive.
    const auto ok = query_then_engine(payload_of(R"({"engine":"站内","query":" 深度 学习 "})"));
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok.value(), " 深度 学习 |站内");
}

}  // namespace
}  // namespace zemlo
