// Reading the recognition service's reply and the debug form of its optional texts.

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asr/asr_records.h"
#include "asr/debug_text.h"

namespace zemlo {
namespace {

using asr::AsrEnvelope;

TEST(VoiceReply, ReadsMembersByExactNameWithNullAsAbsent) {
    // WordList and Other are members the reader has no use for; their mixed contents must pass
    // without an error. The two raw literals join into one line of JSON.
    auto full = AsrEnvelope::read(
        R"({"Response":{"Result":"你好","RequestId":"r1","Error":{"Code":"C","Message":"M"},)"
        R"("WordList":[1,{"x":2}]},"Other":true})");
    ASSERT_TRUE(full.ok()) << full.error();
    EXPECT_EQ(full.value().response.result, "你好");
    EXPECT_EQ(full.value().response.request_id, "r1");
    ASSERT_TRUE(full.value().response.error.has_value());
    EXPECT_EQ(full.value().response.error->code, "C");
    EXPECT_EQ(full.value().response.error->message, "M");

    // Null reads as if the member were missing, so these three stay empty optionals. Lower-case
    // "result" neither fills Result nor counts as a repeat of it, and the blanks around the outer
    // object are accepted.
    auto nulls = AsrEnvelope::read(
        " {\"Response\": {\"Result\": null, \"RequestId\": null, \"Error\": null,"
        " \"result\": \"lower case is another member\"}} \n");
    ASSERT_TRUE(nulls.ok()) << nulls.error();
    EXPECT_FALSE(nulls.value().response.result);
    EXPECT_FALSE(nulls.value().response.request_id);
    EXPECT_FALSE(nulls.value().response.error);

    // An empty object is a present error whose members are absent. The transcription relies on
    // this difference: Error:{} makes a reply a failure, while Error:null does not.
    auto empty_error = AsrEnvelope::read(R"({"Response":{"Error":{}}})");
    ASSERT_TRUE(empty_error.ok());
    ASSERT_TRUE(empty_error.value().response.error.has_value());
    EXPECT_FALSE(empty_error.value().response.error->code);
}

TEST(VoiceReply, RefusalsNameTheFaultAndWhereItIs) {
    // Columns count from 1 up to the last character read when the fault shows. A string, null,
    // true or closed container ends on its own last character, so null at 13 to 16 gives 16. A
    // number ends only when the next character is seen, so 5 at column 13 gives 14. A repeated
    // member is refused at the closing quote of its second name, before its value.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[]", "invalid type: sequence, expected struct AsrEnvelope at line 1 column 2"},
        {"{}", "missing field `Response` at line 1 column 2"},
        {R"({"Response":5})",
         "invalid type: integer `5`, expected struct AsrResponse at line 1 column 14"},
        {R"({"Response":null})",
         "invalid type: null, expected struct AsrResponse at line 1 column 16"},
        {R"({"Response":{"Result":["a"]}})",
         "invalid type: sequence, expected a string at line 1 column 27"},
        {R"({"Response":{"RequestId":true}})",
         "invalid type: boolean `true`, expected a string at line 1 column 29"},
        {R"({"Response":{"Error":"bad"}})",
         "invalid type: string \"bad\", expected struct AsrErrorBody at line 1 column 26"},
        {R"({"Response":{"Error":{"Message":{}}}})",
         "invalid type: map, expected a string at line 1 column 34"},
        {"{\n  \"Response\": {\n    \"Result\": 7.5 }\n}",
         "invalid type: floating point `7.5`, expected a string at line 3 column 18"},
        {R"({"Response":{},"Response":{}})", "duplicate field `Response` at line 1 column 25"},
        {R"({"Response":{"Result":"a","Result":"b"}})",
         "duplicate field `Result` at line 1 column 34"},
    };
    for (const auto& [body, error] : cases) {
        auto r = AsrEnvelope::read(body);
        ASSERT_FALSE(r.ok()) << body;
        EXPECT_EQ(r.error(), error) << body;
    }
    // Syntax faults keep the JSON reader's wording, with the place at the end.
    for (const std::string body : {R"({"Response":{}} x)", R"({"Response":)", "", "\xff"}) {
        auto r = AsrEnvelope::read(body);
        ASSERT_FALSE(r.ok()) << body;
        // MatchesRegex has to match the whole text, so nothing may follow the column number.
        EXPECT_THAT(r.error(), ::testing::MatchesRegex(".+ at line [0-9]+ column [0-9]+")) << body;
        EXPECT_EQ(r.error().find("parse error at"), std::string::npos) << r.error();
    }
}

TEST(VoiceReply, DebugFormsEscapeWhatCannotBePrinted) {
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, "None"},
        {"", R"(Some(""))"},
        {"AuthFailure.SignatureFailure", R"(Some("AuthFailure.SignatureFailure"))"},
        {"签名错误，请检查", R"(Some("签名错误，请检查"))"},
        {"a \"b\" \\ 'c'", R"(Some("a \"b\" \\ 'c'"))"},
        {std::string("\0\t\r\n", 4), R"(Some("\0\t\r\n"))"},
        {"\x01\x7f", R"(Some("\u{1}\u{7f}"))"},
        {"e\xcc\x81", R"(Some("e\u{301}"))"},                     // combining acute accent
        {"\xe2\x80\x8b", R"(Some("\u{200b}"))"},                  // zero-width space (Cf)
        {"\xe3\x80\x80|\xc2\xa0", R"(Some("\u{3000}|\u{a0}"))"},  // separators other than space
        {"\xee\x80\x80", R"(Some("\u{e000}"))"},                  // private use
        {"\xf0\x9f\x98\x80", "Some(\"\xf0\x9f\x98\x80\")"},       // an emoji prints
    };
    for (const auto& [text, form] : cases) EXPECT_EQ(asr::debug_form(text), form) << form;
}

}  // namespace
}  // namespace zemlo
