/*
 * Round-trips JSON through small structs whose schema() tables say how they are read and written.
 * A case parses text, reads it into a struct, writes it back and compares the compact output, or
 * the error text when the read fails. On the way, read_both_ways repeats the read with a movable
 * input, and expect_same_text holds the direct text writer to the tree writer, so one case checks
 * several paths at once. Later structs bring in a write order apart from the table, hooks around
 * reading and writing, and a type that reads and writes itself.
 */
#include "core/record_schema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cloud/record_fields.h"
#include "core/json.h"
#include "core/text.h"

namespace zemlo {
namespace {

using record::defaulted;
using record::optional;
using record::required;
using record::when_present;

struct Part {
    std::string title;
    std::optional<std::string> target;

    static constexpr auto schema() {
        return record::Schema{
            "Part",
            required("title", &Part::title),
            optional("target", &Part::target),
        };
    }
};

// One member of every rule, an alias on each kind of rule, a list of records and a free value.
struct Entry {
    std::string id;
    // The initialiser is also the default of the `defaulted` rule: a text without `kind` or
    // `order` comes back with "note" and 0.
    std::string kind = "note";
    std::int32_t order = 0;
    std::vector<Part> parts;
    std::optional<std::string> due;
    nlohmann::json rule;
    std::string created;

    // Table order is the write order, whatever order the input had. Where a member has several
    // names, the first one is written and named in errors, so `kind_alias` comes back as `kind`.
    static constexpr auto schema() {
        return record::Schema{
            "Entry",
            required("id", &Entry::id),
            defaulted({"kind", "kind_alias"}, &Entry::kind),
            defaulted("order", &Entry::order),
            defaulted("parts", &Entry::parts),
            optional({"due", "due_date"}, &Entry::due),
            defaulted("rule", &Entry::rule),
            required({"created", "created_at"}, &Entry::created),
        };
    }
};

// The record written straight to text must match its written tree, in either order.
template <class R>
void expect_same_text(const R& record) {
    // An ordered tree keeps members in the order they were written, so comparing the compact texts
    // also compares member order.
    nlohmann::ordered_json tree = record::write(record);
    EXPECT_EQ(record::write_text(record), json::compact(tree));
    // This sorts the tree in place, so the comparison in declared order has to come before it.
    json::sort_members(tree);
    EXPECT_EQ(record::write_text<true>(record), json::compact(tree));
}

// Reads `value` as an R and writes it back, or gives the error. It is done twice: copying out of
// the tree and the record, and moving out of them; both must agree.
template <class R>
std::string read_both_ways(nlohmann::json value, const std::string& path) {
    auto copied = record::read<R>(value, path);
    // Moving comes second because it may empty `value`; with the two reads swapped, the copying
    // read could see a gutted tree.
    auto moved = record::read<R>(std::move(value), path);
    if (!copied.ok()) {
        // If only the moving read succeeds, the placeholder "read" differs from the expected
        // message, so the mismatch is reported without asking a successful result for its error.
        EXPECT_EQ(moved.ok() ? "read" : moved.error(), copied.error());
        return copied.error();
    }
    expect_same_text(copied.value());
    // Written before moved.take() below, from the record that was copied out, so this text is the
    // reference for the moving path.
    const std::string written = json::compact(record::write(copied.value()));
    EXPECT_EQ(moved.ok() ? json::compact(record::write(moved.take())) : moved.error(), written);
    return written;
}

// The "parse: " prefix keeps malformed JSON apart from a schema error, so a typo in a case's text
// cannot pass for a refusal by a rule.
std::string read_and_write(const std::string& text, const std::string& path = {}) {
    auto value = json::parse_strict(text);
    if (!value.ok()) return "parse: " + value.error();
    return read_both_ways<Entry>(value.take(), path);
}

TEST(RecordSchema, ReadsEachMemberByItsRuleAndWritesTheTable) {
    // Pairs of input and expected output or error. The order values sit on the 32-bit edge:
    // -2147483648 is accepted, while 2147483648, one past the maximum, is an invalid value. Null
    // is refused by the defaulted `kind` and `parts` but accepted by the optional `due` and the
    // free `rule`.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"id":"a","created":"c"})",
         R"({"id":"a","kind":"note","order":0,"parts":[],"due":null,"rule":null,"created":"c"})"},
        // Aliases read, unknown members dropped, a free value's objects sorted at every depth.
        {R"({"x":1,"created_at":"c","due_date":"d","kind_alias":"todo","id":"a","order":-2147483648,)"
         R"("parts":[{"target":null,"title":"t","y":2}],"rule":{"b":1,"a":[{"d":1,"c":2}]}})",
         R"({"id":"a","kind":"todo","order":-2147483648,"parts":[{"title":"t","target":null}],)"
         R"("due":"d","rule":{"a":[{"c":2,"d":1}],"b":1},"created":"c"})"},
        {R"({"id":"a","created":"c","due":null,"rule":null})",
         R"({"id":"a","kind":"note","order":0,"parts":[],"due":null,"rule":null,"created":"c"})"},
        // Texts that need escapes.
        {R"({"id":"q\"\\/\n\u0001\u007f甲","created":"c\t"})",
         R"({"id":"q\"\\/\n\u0001)"
         "\x7f"
         R"(甲","kind":"note","order":0,"parts":[],"due":null,)"
         R"("rule":null,"created":"c\t"})"},
        {R"({"order":1})", "missing field `id`"},
        {R"({"id":"a"})", "missing field `created`"},
        {R"({"id":"a","created":"c","kind":null})", "kind: invalid type: null, expected a string"},
        {R"({"id":"a","created":"c","order":2147483648})",
         "order: invalid value: integer `2147483648`, expected i32"},
        {R"({"id":"a","created":"c","order":1.5})",
         "order: invalid type: floating point `1.5`, expected i32"},
        {R"({"id":"a","created":"c","due":"x","due_date":null})", "duplicate field `due`"},
        {R"({"id":"a","created":"c","parts":null})",
         "parts: invalid type: null, expected a sequence"},
        {R"({"id":"a","created":"c","parts":[{"title":"t"},{"target":"x"}]})",
         "parts[1]: missing field `title`"},
        {R"({"id":"a","created":"c","parts":[{"title":"t","target":5}]})",
         "parts[0].target: invalid type: integer `5`, expected a string"},
        {R"({"id":"a","created":"c","parts":[3]})",
         "parts[0]: invalid type: integer `3`, expected struct Part"},
        {"[]", "invalid type: sequence, expected struct Entry"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(read_and_write(text), expected) << text;

    // The starting path is extended for a fault inside a member, giving items[4].kind, but stays
    // as it is for a missing member, which is a fault of the record itself.
    EXPECT_EQ(read_and_write(R"({"id":"a","created":"c","kind":1})", "items[4]"),
              "items[4].kind: invalid type: integer `1`, expected a string");
    EXPECT_EQ(read_and_write(R"({"id":"a"})", "items[4]"), "items[4]: missing field `created`");
}

// A request body: members in an order of their own, absent ones left out or null as declared.
struct Request {
    std::string uid;
    std::optional<std::string> kind;
    std::optional<std::string> note;
    nlohmann::json extra;

    // written_in changes only the order of output. An empty `kind` is left out altogether, whereas
    // an empty `note` is written as null.
    static constexpr auto schema() {
        return record::Schema{
            "Request",
            required("uid", &Request::uid),
            when_present("kind", &Request::kind),
            optional("note", &Request::note),
            required("extra", &Request::extra),
        }
            .written_in({"note", "extra", "uid", "kind"});
    }
};

TEST(RecordSchema, WritesInTheGivenOrderOrSorted) {
    const auto extra = nlohmann::json::parse(R"({"z":[{"b":1,"a":2}],"m":null})");
    // The record keeps its given order while objects inside the free value are sorted at each
    // level: m before z, and a before b within the list.
    EXPECT_EQ(json::compact(record::write(Request{"u", std::nullopt, std::nullopt, extra})),
              R"({"note":null,"extra":{"m":null,"z":[{"a":2,"b":1}]},"uid":"u"})");
    EXPECT_EQ(json::compact(record::write(Request{"u", "todo", "n", nullptr})),
              R"({"note":"n","extra":null,"uid":"u","kind":"todo"})");
    expect_same_text(Request{"u", std::nullopt, std::nullopt, extra});
    expect_same_text(Request{"u", "todo", "n", nullptr});
    // Invalid UTF-8 is replaced alike.
    expect_same_text(Request{"u\xff\xc3", "\xe7\x94", "\x80", "\xff"});

    Entry entry;
    entry.id = "a";
    entry.created = "c";
    entry.parts = {Part{"t", "9"}};
    // Sorting reaches nested records too: `target` comes before `title` here, although Part's
    // table has them the other way round.
    EXPECT_EQ(json::compact(record::write_sorted(entry)),
              R"({"created":"c","due":null,"id":"a","kind":"note","order":0,)"
              R"("parts":[{"target":"9","title":"t"}],"rule":null})");
}

// Reads itself by hand (no table), and is still a member of declared records.
struct Legacy {
    std::optional<std::string> value;

    // The caller's path goes on to FieldReader, so a number under the alias `v` is reported at
    // reply.legacy.value, by the first name.
    static Result<Legacy> read(const nlohmann::json& json, std::string path = {}) {
        const auto f = ZTRY(cloud::FieldReader::open(json, "Legacy", std::move(path)));
        return Legacy{ZTRY(f.text({"value", "v"}))};
    }
    // An absent value is written as empty text, not null, so writing and reading back does not
    // restore the difference.
    nlohmann::ordered_json to_json() const { return {{"value", value.value_or("")}}; }
};

// Normalises after reading and adds a member when written.
struct Name {
    std::string text;

    // Runs once the table has filled the members. An error returned here fails the whole read and
    // gets the record's path, as in reply.names[1].
    Result<void> after_read() {
        text = std::string(zemlo::text::trim(text));
        if (text.empty()) return make_error("name is blank");
        return {};
    }
    // The size is in bytes, so one Chinese character gives a length of 3. write_text has to show
    // this added member as well, since expect_same_text compares it with the tree.
    void after_write(nlohmann::ordered_json& out) const { out["length"] = text.size(); }

    static constexpr auto schema() { return record::Schema{"Name", required("text", &Name::text)}; }
};

struct Holder {
    std::vector<Name> names;
    std::optional<Legacy> legacy;

    static constexpr auto schema() {
        return record::Schema{
            "Holder",
            defaulted("names", &Holder::names),
            optional("legacy", &Holder::legacy),
        };
    }
};

TEST(RecordSchema, HooksAndHandReadMembers) {
    const auto read = [](const char* text) -> std::string {
        return read_both_ways<Holder>(nlohmann::json::parse(text), "reply");
    };
    EXPECT_EQ(read(R"({"names":[{"text":" 甲 "}],"legacy":{"v":"x"}})"),
              R"({"names":[{"text":"甲","length":3}],"legacy":{"value":"x"}})");
    EXPECT_EQ(read(R"({"names":[{"text":"a"},{"text":" \u3000"}]})"),
              "reply.names[1]: name is blank");
    EXPECT_EQ(read(R"({"legacy":{"v":1}})"),
              "reply.legacy.value: invalid type: integer `1`, expected a string");
    EXPECT_EQ(read(R"({"legacy":{"value":"a","v":"b"}})"), "reply.legacy: duplicate field `value`");
}

}  // namespace
}  // namespace zemlo
