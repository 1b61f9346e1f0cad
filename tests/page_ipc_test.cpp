/*
 * Checks both directions of the text exchange between the page and native code. Going in,
 * read_message takes a JSON text and the expected key and sorts it into one of three kinds: Call,
 * with an id, a command and a payload; Invalid, which keeps the id so an error can be sent back;
 * or Foreign, for text not accepted as the bridge's. Going out, resolve_script and emit_script
 * build the JavaScript that hands an answer or an event to window.__zemloIpc. The tests share only
 * the key constant, so they can run in any order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/page_ipc.h"

namespace zemlo::shell::page_ipc {
namespace {

// The raw JSON texts below spell this key out, along with near misses such as "k3x" and "k3", so
// changing it here means changing them too.
constexpr std::string_view kKey = "k3y";

TEST(PageIpc, ReadsCallsOfTheBridge) {
    auto m = read_message(R"({"key":"k3y","id":7,"cmd":"settings_ping","args":{"a":1}})", kKey);
    ASSERT_EQ(m.kind, MessageKind::Call);
    EXPECT_EQ(m.id, 7);
    EXPECT_EQ(m.command, "settings_ping");
    EXPECT_EQ(std::get<nlohmann::json>(m.payload), nlohmann::json({{"a", 1}}));

    // A call without args gets an empty object as its payload, not null; the two compare unequal
    // in nlohmann::json.
    m = read_message(R"({"key":"k3y","id":8,"cmd":"memo_list"})", kKey);
    ASSERT_EQ(m.kind, MessageKind::Call);
    EXPECT_EQ(std::get<nlohmann::json>(m.payload), nlohmann::json::object());

    // With bytes in place of args the payload variant holds a byte vector. 0 and 255 are the ends
    // of the range an element may have.
    m = read_message(R"({"key":"k3y","id":9,"cmd":"upload","bytes":[0,127,255]})", kKey);
    ASSERT_EQ(m.kind, MessageKind::Call);
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(m.payload),
              (std::vector<std::uint8_t>{0, 127, 255}));
}

TEST(PageIpc, DropsWhatTheBridgeDidNotSend) {
    const std::vector<std::string> foreign = {
        R"({"id":1,"cmd":"settings_ping"})",              // no key
        R"({"key":"k3x","id":1,"cmd":"settings_ping"})",  // wrong key
        R"({"key":"k3","id":1,"cmd":"settings_ping"})",   // a prefix of the key
        R"({"key":"k3y","cmd":"settings_ping"})",         // no id to answer
        R"({"key":"k3y","id":-1,"cmd":"settings_ping"})",
        R"({"key":"k3y","id":1.5,"cmd":"settings_ping"})",
        R"({"key":"k3y","key":"k3y","id":1,"cmd":"settings_ping"})",  // duplicate member
        R"(["k3y",1,"settings_ping"])",
        "not json",
    };
    for (const auto& text : foreign)
        EXPECT_EQ(read_message(text, kKey).kind, MessageKind::Foreign) << text;
    EXPECT_EQ(read_message(R"({"key":"","id":1,"cmd":"x"})", "").kind, MessageKind::Foreign);
}

TEST(PageIpc, AnswersUnusableCallsOfTheBridge) {
    // Each text has the right key and a usable id, so the fault lies in the call itself: a command
    // that isn't text, args and bytes together (even when both are empty), 256 as one past the
    // largest byte, and bytes given as text rather than an array.
    const std::vector<std::string> invalid = {
        R"({"key":"k3y","id":3,"cmd":5})",
        R"({"key":"k3y","id":3,"cmd":"x","args":{},"bytes":[]})",
        R"({"key":"k3y","id":3,"cmd":"x","bytes":[256]})",
        R"({"key":"k3y","id":3,"cmd":"x","bytes":"AAE="})",
    };
    for (const auto& text : invalid) {
        const auto m = read_message(text, kKey);
        EXPECT_EQ(m.kind, MessageKind::Invalid) << text;
        EXPECT_EQ(m.id, 3) << text;
        EXPECT_FALSE(m.error.empty()) << text;
    }
}

// The strict reader refuses these arguments; the call still carries the key and an id, so the
// page's promise must settle with a text naming the fault rather than wait forever.
TEST(PageIpc, CallsWhoseArgumentsCannotBeReadAreAnswered) {
    // The brackets balance, so this is well-formed JSON and only its depth of 200 can get it
    // refused.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const struct {
        std::string text;
        std::string names;
    } unreadable[] = {
        {R"({"key":"k3y","id":5,"cmd":"x","args":{"t":"\ud83d"}})", "surrogate"},
        {R"({"key":"k3y","id":5,"cmd":"x","args":)" + deep + "}", "recursion limit"},
        {R"({"key":"k3y","id":5,"cmd":"x","args":{"a":1,"a":2}})", "duplicate"},
        {"{\"key\":\"k3y\",\"id\":5,\"cmd\":\"x\",\"args\":\"\xff\"}", "UTF-8"},
    };
    for (const auto& c : unreadable) {
        const auto m = read_message(c.text, kKey);
        // The nested case is over 400 characters long, so a failure prints just the start of the
        // text.
        ASSERT_EQ(m.kind, MessageKind::Invalid) << c.text.substr(0, 60);
        EXPECT_EQ(m.id, 5);
        EXPECT_THAT(m.error, ::testing::StartsWith("invalid bridge message: "));
        // Matching a fragment ties each text to its own fault, so a refusal for some other reason
        // fails the test.
        EXPECT_THAT(m.error, ::testing::HasSubstr(c.names)) << m.error;
    }
    // Without the key, with a wrong or repeated one, or with no id, it stays foreign.
    for (const std::string text : {
             R"({"id":5,"cmd":"x","args":"\ud83d"})",
             R"({"key":"k3x","id":5,"cmd":"x","args":"\ud83d"})",
             R"({"key":"k3y","key":"k3y","id":5,"args":"\ud83d"})",
             R"({"key":"k3y","cmd":"x","args":"\ud83d"})",
             R"({"args":"\ud83d","key":"k3y","id":5})",  // the fault comes before the key
             R"({"nested":{"key":"k3y","id":5},"args":"\ud83d"})",
         })
        EXPECT_EQ(read_message(text, kKey).kind, MessageKind::Foreign) << text;
}

TEST(PageIpc, AnswersTravelAsStringLiterals) {
    // The payload is JSON that gets quoted once more, so the page receives {"a":"x"} as a string
    // argument, not as an object.
    EXPECT_EQ(resolve_script(4, true, R"({"a":"x"})"),
              R"(window.__zemloIpc&&window.__zemloIpc.__resolve(4,true,"{\"a\":\"x\"}"))");
    // An error text that tries to close the literal stays inside it.
    EXPECT_EQ(resolve_script(5, false, R"(bad"); alert(1); (")"),
              R"(window.__zemloIpc&&window.__zemloIpc.__resolve(5,false,"bad\"); alert(1); (\""))");
    // A lone 0xff byte is not valid UTF-8; it comes out as U+FFFD, the bytes ef bf bd, and the
    // script is still produced.
    EXPECT_EQ(resolve_script(6, false, "\xff"),
              "window.__zemloIpc&&window.__zemloIpc.__resolve(6,false,\"\xef\xbf\xbd\")");
    // The event's value is serialized first and then quoted like an answer, while its name is
    // quoted once.
    EXPECT_EQ(emit_script("tts:ready", {{"ok", true}}),
              R"(window.__zemloIpc&&window.__zemloIpc.__emit("tts:ready","{\"ok\":true}"))");
}

}  // namespace
}  // namespace zemlo::shell::page_ipc
