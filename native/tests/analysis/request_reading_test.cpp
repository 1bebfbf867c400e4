// The analysis requests as agents send them: what reads, and the exact message of the first
// problem, whether the reader's or a broken limit's.

#include "analysis/edge_query.h"
#include "analysis/timing_check.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace qv::analysis {
namespace {

// The message a body gets: the reader's, else the limit check's, else "" for an accepted one.
std::string edge_query_verdict(const std::string& body) {
    // json::parse throws on malformed text, so bodies given here must be valid JSON. The ordered
    // type keeps the keys as written, which is what lets the cases show that the reader sorts them
    // itself.
    auto query = parse_edge_query(nlohmann::ordered_json::parse(body));
    if (!query) return query.error();
    // The time window is checked only once the body has been read, so a reading error hides a
    // reversed window.
    auto refused = check_time_window(*query);
    return refused ? refused->message() : "";
}

std::string timing_verdict(const std::string& body) {
    auto request = parse_timing_check_request(nlohmann::ordered_json::parse(body));
    if (!request) return request.error();
    // The limits are judged over the whole list of checks, after the reader has accepted the
    // entire request.
    auto refused = validate_timing_checks(request->checks);
    return refused ? refused->message() : "";
}

// One body and the exact text it must produce. An empty message means the body is accepted, so a
// case cannot tell an accepted body from a refusal with an empty text.
struct Case {
    std::string body;
    std::string message;
};

TEST(EdgeQueryReading, MessagesFollowTheReaderAndTheLimits) {
    // Limits are tried on both sides of the edge: 10000 is accepted, 0 and 10001 are not, and a
    // window may start and end at the same time. Null means absent for the two times but is an
    // error for limit and edge. A number such as 1e3 counts as floating point although its value
    // is whole. In the array form later elements may be left out, but a sixth is refused. Type
    // words such as usize and u64 are part of the compared text.
    const Case cases[] = {
        {R"({"signals":["a"]})", ""},
        {R"({"signals":[],"limit":0})", "signals must name 1 through 64 signals by name or pin_index"},
        {R"({"signals":["a"],"limit":0})", "limit must be 1 through 10000"},
        {R"({"signals":["a"],"limit":10000})", ""},
        {R"({"signals":["a"],"limit":10001})", "limit must be 1 through 10000"},
        {R"({"signals":["a"],"limit":null})", "invalid type: null, expected usize"},
        {R"({"signals":["a"],"t_start_us":5,"t_end_us":4})", "t_end_us must not be earlier than t_start_us"},
        {R"({"signals":["a"],"t_start_us":5,"t_end_us":5})", ""},
        {R"({"signals":["a"],"t_end_us":5})", ""},
        {R"({"signals":["a"],"t_start_us":null})", ""},
        // Keys are visited in byte-wise order, not in the order written.
        {R"({"signals":[true],"aaa":1})",
         "unknown field `aaa`, expected one of `signals`, `t_start_us`, `t_end_us`, `edge`, `limit`"},
        {R"({"zzz":1,"signals":[true]})", "data did not match any variant of untagged enum SignalRef"},
        {R"({"signals":[-1]})", "data did not match any variant of untagged enum SignalRef"},
        {R"({"signals":[1.5]})", "data did not match any variant of untagged enum SignalRef"},
        {R"({"signals":[{"name":"a"}]})", "data did not match any variant of untagged enum SignalRef"},
        {R"({"signals":"a"})", "invalid type: string \"a\", expected a sequence"},
        {R"({})", "missing field `signals`"},
        {R"(5)", "invalid type: integer `5`, expected struct EdgeQuery"},
        {R"("q")", "invalid type: string \"q\", expected struct EdgeQuery"},
        {R"([])", "invalid length 0, expected struct EdgeQuery with 5 elements"},
        {R"([["a"],null,null,"any",1000,6])", "invalid length 6, expected fewer elements in array"},
        {R"([["a"],1,2,"rising"])", ""},
        {R"({"signals":["a"],"edge":"Rising"})", "unknown variant `Rising`, expected one of `rising`, `falling`, `any`"},
        {R"({"signals":["a"],"edge":{"falling":null}})", ""},
        {R"({"signals":["a"],"edge":{}})", "invalid value: map, expected map with a single key"},
        {R"({"signals":["a"],"edge":{"rising":null,"falling":null}})",
         "invalid value: map, expected map with a single key"},
        {R"({"signals":["a"],"edge":null})", "invalid type: null, expected string or map"},
        {R"({"signals":["a"],"edge":5})", "invalid type: integer `5`, expected string or map"},
        {R"({"signals":["a"],"t_start_us":1.5})", "invalid type: floating point `1.5`, expected u64"},
        {R"({"signals":["a"],"t_start_us":1e3})", "invalid type: floating point `1000.0`, expected u64"},
        {R"({"signals":["a"],"t_start_us":-1})", "invalid value: integer `-1`, expected u64"},
        {R"({"signals":["a"],"t_start_us":"10"})", "invalid type: string \"10\", expected u64"},
        {R"({"signals":["a"],"t_start_us":true})", "invalid type: boolean `true`, expected u64"},
        {R"({"signals":["a"],"t_end_us":18446744073709551615})", ""},
    };
    // Expectations let the remaining cases run after a mismatch, and the body is printed because
    // the message alone does not identify the case.
    for (const Case& c : cases) EXPECT_EQ(edge_query_verdict(c.body), c.message) << c.body;
}

TEST(EdgeQueryReading, KeepsWhatTheAgentAskedAndFillsTheDefaults) {
    // A number selects a pin by index and a string selects by name, so 3 and "3" are two different
    // signals. The spaces around LED must survive, as names are kept exactly as sent.
    auto query = parse_edge_query(nlohmann::ordered_json::parse(R"({"signals":[3,"3"," LED "]})"));
    ASSERT_TRUE(query.ok()) << query.error();
    EXPECT_EQ(query->signals, (std::vector{SignalRef::pin(3), SignalRef::named("3"), SignalRef::named(" LED ")}));
    // The body names only signals, so the values from here on are the defaults: any edge, a limit
    // of 1000 and a window open at both ends.
    EXPECT_EQ(query->edge, EdgeKind::Any);
    EXPECT_EQ(query->limit, 1000u);
    EXPECT_FALSE(query->t_start_us);
    EXPECT_FALSE(query->t_end_us);

    // The array form follows the declared order: signals, start, end, edge, limit. The null keeps
    // the place of the end so that the elements after it still line up.
    auto positional = parse_edge_query(nlohmann::ordered_json::parse(R"([[3],0,null,"falling",7])"));
    ASSERT_TRUE(positional.ok()) << positional.error();
    // The optional itself is compared, so an absent time would fail here: an empty optional does
    // not equal 0.
    EXPECT_EQ(positional->t_start_us, 0u) << "0 is a time, not absence";
    EXPECT_EQ(positional->edge, EdgeKind::Falling);
    EXPECT_EQ(positional->limit, 7u);
}

// nlohmann::json sorts object keys while ordered_json keeps them as written. The reader has to
// give the same first error for both, or the message would depend on which type the caller parsed
// into.
TEST(EdgeQueryReading, BodiesOfEitherJsonKindAreVisitedInKeyOrder) {
    // The two bodies cover both positions of an unknown key: zzz sorts after signals, so the bad
    // signal is told first, while aaa sorts before signals and is itself the first problem.
    for (const char* body : {R"({"zzz":1,"signals":[true]})", R"({"signals":[true],"aaa":1})"}) {
        auto sorted = parse_edge_query(nlohmann::json::parse(body));
        auto kept = parse_edge_query(nlohmann::ordered_json::parse(body));
        ASSERT_FALSE(sorted.ok());
        ASSERT_FALSE(kept.ok());
        EXPECT_EQ(sorted.error(), kept.error());
    }
    // The timing reader must take the sorted type too. This check is positional at both levels:
    // the tag, the id and the sequence, with each edge an array that holds only its signal.
    auto request = parse_timing_check_request(nlohmann::json::parse(R"({"checks":[["order","o1",[[0],[1]]]]})"));
    ASSERT_TRUE(request.ok()) << request.error();
    // std::get throws if the tag had selected another kind of check, so this line tests the kind
    // as well as the length.
    EXPECT_EQ(std::get<OrderCheck>(request->checks[0]).sequence.size(), 2u);
}

// These cases go through the entry point that takes raw text, because what they test is gone once
// a body is parsed: an object holds each key once, and leftover text has no place in it.
TEST(EdgeQueryReading, TheBodyTextIsReadStrictly) {
    EXPECT_TRUE(parse_edge_query_text(R"({"signals":[0]})").ok());
    // A repeated key is refused rather than settled in favour of one value. Only the key's
    // presence in the message is tested, not the full wording.
    auto twice = parse_edge_query_text(R"({"signals":[0],"signals":[1]})");
    ASSERT_FALSE(twice.ok());
    EXPECT_NE(twice.error().find("signals"), std::string::npos) << twice.error();
    // A complete object followed by more text is refused, so reading must go on to the end of the
    // input.
    EXPECT_FALSE(parse_edge_query_text(R"({"signals":[0]} x)").ok());
    // Empty text has to come back as an error result and not as an exception, which would end the
    // test here.
    EXPECT_FALSE(parse_edge_query_text("").ok());
}

// A check body with its id and kind filled in around `rest`.
std::string request_of(const std::string& checks) { return R"({"checks":[)" + checks + "]}"; }
// The id is pasted between quotes without escaping, so it must not contain a quote or a backslash.
// `rest` follows a comma and so must not be empty. Its default is a valid limit, which leaves the
// id as the one thing a case varies.
std::string delay(const std::string& id, const std::string& rest = R"("max_us":10)") {
    return R"({"type":"delay","id":")" + id + R"(","from":{"signal":"a"},"to":{"signal":"b"},)" + rest + "}";
}
// Builds ids whose byte count is three times their character count, to show which of the two the
// id limit uses. 22 characters are 66 bytes and are refused, although 22 is far below 64, so the
// limit counts bytes despite the word "characters" in its message.
std::string three_byte_characters(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\xE6\xB8\xAC";
    return text;
}
// Joins copies with commas and puts none at the ends, so the result fits straight into a JSON
// array: "0" three times gives 0,0,0. A count of 0 gives empty text.
std::string repeated(const std::string& item, int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? "," : "") + item;
    return list;
}

// These bodies have the right shape and types, so what is under test is the rule that is broken
// and, where several are, which one is told.
TEST(TimingRequestReading, LimitMessagesNameTheFirstBrokenRule) {
    const std::string order2 = R"({"type":"order","id":"o1","sequence":[{"signal":"a"},{"signal":"b"}]})";
    const std::string edge_ref = R"({"signal":"a"})";
    // Each range is tried at its ends and just outside: 64 checks but not 65, 2 and 32 edges but
    // not 1 or 33. Equal limits and equal window ends are accepted. An id of spaces alone is
    // refused, while spaces around a letter are fine. The same id may be used by several checks,
    // as the 64 copies of d show. The period check with edge "any" also lacks limits, and the
    // message about the edge must win.
    const Case cases[] = {
        {request_of(""), "checks must contain 1 through 64 entries"},
        {request_of(repeated(delay("d"), 64)), ""},
        {request_of(repeated(delay("d"), 65)), "checks must contain 1 through 64 entries"},
        {request_of(delay(std::string(64, 'a'))), ""},
        {request_of(delay(std::string(65, 'a'))), "every check needs an id of 1 through 64 characters"},
        {request_of(delay("")), "every check needs an id of 1 through 64 characters"},
        {request_of(delay("   ")), "every check needs an id of 1 through 64 characters"},
        {request_of(delay(" a ")), ""},
        {request_of(delay(three_byte_characters(21))), ""},  // 63 bytes
        {request_of(delay(three_byte_characters(22))), "every check needs an id of 1 through 64 characters"},
        {request_of(delay("d1", R"("source":"spec")")), "delay check d1 needs min_us, max_us or both"},
        {request_of(delay("d1", R"("min_us":null,"max_us":null)")), "delay check d1 needs min_us, max_us or both"},
        {request_of(delay("d1", R"("min_us":5,"max_us":5)")), ""},
        {request_of(delay("d1", R"("min_us":5,"max_us":4)")), "delay check d1 has max_us below min_us"},
        {request_of(R"({"type":"pulse_width","id":"w1","signal":0,"level":"high"})"),
         "check w1 needs min_us, max_us or both"},
        {request_of(R"({"type":"pulse_width","id":"w1","signal":0,"level":"low","min_us":5,"max_us":4})"),
         "check w1 has max_us below min_us"},
        {request_of(R"({"type":"pulse_width","id":"w1","signal":0,"level":"low","max_us":4,"t_start_us":9,"t_end_us":8})"),
         "check w1 has t_end_us before t_start_us"},
        {request_of(R"({"type":"pulse_width","id":"w1","signal":0,"level":"low","max_us":4,"t_start_us":9,"t_end_us":9})"), ""},
        {request_of(R"({"type":"pulse_width","id":"w1","signal":0,"level":"low","max_us":4,"t_end_us":9})"), ""},
        {request_of(R"({"type":"period","id":"p1","signal":0,"max_us":4})"), ""},
        {request_of(R"({"type":"period","id":"p1","signal":0,"edge":"any"})"),
         "period check p1 needs edge rising or falling"},
        {request_of(R"({"type":"period","id":"p1","signal":0,"edge":"falling","max_us":1,"t_start_us":9,"t_end_us":8})"),
         "check p1 has t_end_us before t_start_us"},
        {request_of(R"({"type":"order","id":"o1","sequence":[{"signal":"a"}]})"), "order check o1 needs 2 through 32 edges"},
        {request_of(R"({"type":"order","id":"o1","sequence":[)" + repeated(edge_ref, 33) + "]}"),
         "order check o1 needs 2 through 32 edges"},
        {request_of(R"({"type":"order","id":"o1","sequence":[)" + repeated(edge_ref, 32) + "]}"), ""},
        {request_of(order2), ""},
        {request_of(R"({"type":"order","id":"o1","sequence":[{"signal":"a"},{"signal":"b","occurrence":10001}]})"),
         "occurrence must be 1 through 10000"},
        {request_of(R"({"type":"quiet_before","id":"q1","signals":[],"reference":{"signal":"a"}})"),
         "quiet_before check q1 needs 1 through 64 signals"},
        {request_of(R"({"type":"quiet_before","id":"q1","signals":[)" + repeated("0", 65) + R"(],"reference":{"signal":"a"}})"),
         "quiet_before check q1 needs 1 through 64 signals"},
        {request_of(R"({"type":"quiet_before","id":"q1","signals":[0],"reference":{"signal":"a","occurrence":0}})"),
         "occurrence must be 1 through 10000"},
        {request_of(R"({"type":"delay","id":"d1","from":{"signal":"a","occurrence":0},"to":{"signal":"b"},"max_us":1})"),
         "occurrence must be 1 through 10000"},
        {request_of(R"({"type":"delay","id":"d1","from":{"signal":"a"},"to":{"signal":"b","occurrence":10000},"max_us":1})"),
         ""},
        // Only the first broken check is told.
        {request_of(delay("d0") + "," + delay("d2", R"("min_us":2,"max_us":1)") + "," + delay("d3", R"("source":"x")")),
         "delay check d2 has max_us below min_us"},
    };
    // The first argument runs reading and validation together, so a message from the wrong stage
    // shows up here as a plain difference in text.
    for (const Case& c : cases) EXPECT_EQ(timing_verdict(c.body), c.message) << c.body;
}

// Most of these bodies fail while being read, before any limit is looked at; those with an empty
// message are the accepted neighbours of a refused form.
TEST(TimingRequestReading, ReaderMessagesNameTheFirstProblemInKeyOrder) {
    // The type key decides which other keys are allowed, and its words are case-sensitive. An
    // order check with an empty sequence and an unknown key reports the key, since the length is a
    // limit and comes later. A word may also be written as a map with one key and a null value, as
    // in the accepted level. In the array form the tag is not counted: an order check with four
    // elements after its tag is one too long.
    const Case cases[] = {
        {request_of(delay("d1", R"("min_us":1.5)")), "invalid type: floating point `1.5`, expected u64"},
        {request_of(delay("d1", R"("min_us":-1)")), "invalid value: integer `-1`, expected u64"},
        {request_of(delay("d1", R"("min_us":"10")")), "invalid type: string \"10\", expected u64"},
        {request_of(delay("d1", R"("min_us":null,"max_us":3)")), ""},
        {request_of(R"({"type":"Delay","id":"d1"})"),
         "unknown variant `Delay`, expected one of `delay`, `order`, `quiet_before`, `pulse_width`, `period`"},
        {request_of(R"({"id":"d1"})"), "missing field `type`"},
        {request_of(R"({"type":5,"id":"d1"})"), "invalid type: integer `5`, expected variant identifier"},
        {request_of(R"("delay")"), "invalid type: string \"delay\", expected internally tagged enum TimingCheck"},
        {request_of("[]"), "missing field `type`"},
        {R"({"checks":[],"extra":1})", "unknown field `extra`, expected `checks`"},
        {R"({"checks":{}})", "invalid type: map, expected a sequence"},
        {R"({})", "missing field `checks`"},
        {R"(null)", "invalid type: null, expected struct TimingCheckRequest"},
        {R"([])", "invalid length 0, expected struct TimingCheckRequest with 1 element"},
        {"[[" + delay("d1") + "],[]]", "invalid length 2, expected fewer elements in array"},
        {"[[" + delay("d1") + "]]", ""},
        {request_of(R"({"type":"order","id":"o1","sequence":[],"zzz":1})"),
         "unknown field `zzz`, expected one of `id`, `sequence`, `source`"},
        {request_of(delay("d1", R"("max_us":1,"extra":2)")),
         "unknown field `extra`, expected one of `id`, `from`, `to`, `min_us`, `max_us`, `source`"},
        // The first wrong key in byte-wise order is told: aaa comes before from, zzz after it.
        {request_of(R"({"type":"delay","id":"d1","from":5,"to":{"signal":"b"},"aaa":1})"),
         "unknown field `aaa`, expected one of `id`, `from`, `to`, `min_us`, `max_us`, `source`"},
        {request_of(R"({"type":"delay","id":"d1","from":5,"to":{"signal":"b"},"zzz":1})"),
         "invalid type: integer `5`, expected struct EdgeRef"},
        {request_of(R"({"type":"delay","id":"d1","to":{"signal":"b"}})"), "missing field `from`"},
        {request_of(R"({"type":"pulse_width","id":"w1","signal":0,"level":"mid","max_us":1})"),
         "unknown variant `mid`, expected `high` or `low`"},
        {request_of(R"({"type":"period","id":"p1","signal":0,"edge":"up","max_us":1})"),
         "unknown variant `up`, expected one of `rising`, `falling`, `any`"},
        {request_of(R"({"type":"pulse_width","id":"w1","signal":0,"level":{"low":null},"max_us":1})"), ""},
        {request_of(R"({"type":"pulse_width","id":"w1","signal":null,"level":"low","max_us":1})"),
         "data did not match any variant of untagged enum SignalRef"},
        {request_of(R"({"type":"pulse_width","id":7,"signal":0,"level":"low","max_us":1})"),
         "invalid type: integer `7`, expected a string"},
        // Edge references.
        {request_of(R"({"type":"delay","id":"d1","from":{},"to":{"signal":"b"},"max_us":1})"), "missing field `signal`"},
        {request_of(R"({"type":"delay","id":"d1","from":{"signal":"a","nth":2},"to":{"signal":"b"},"max_us":1})"),
         "unknown field `nth`, expected one of `signal`, `edge`, `occurrence`, `after_us`"},
        {request_of(R"({"type":"delay","id":"d1","from":[],"to":{"signal":"b"},"max_us":1})"),
         "invalid length 0, expected struct EdgeRef with 4 elements"},
        {request_of(R"({"type":"delay","id":"d1","from":["a","any",1,null,5],"to":{"signal":"b"},"max_us":1})"),
         "invalid length 5, expected 4 elements in sequence"},
        {request_of(R"({"type":"delay","id":"d1","from":{"signal":"a","occurrence":null},"to":{"signal":"b"},"max_us":1})"),
         "invalid type: null, expected u64"},
        {request_of(R"({"type":"delay","id":"d1","from":{"signal":"a","after_us":null},"to":["b"],"max_us":1})"), ""},
        // Positional checks: the tag, then the kind's keys in declared order.
        {request_of(R"(["delay","d1"])"), "invalid length 1, expected struct variant TimingCheck::Delay with 6 elements"},
        {request_of(R"(["order","o1",[["a"],["b"]],null,5])"), "invalid length 4, expected 3 elements in sequence"},
        {request_of(R"(["order","o1",[["a"],["b"]]])"), ""},
        {request_of(R"([["delay"],"d1"])"), "invalid type: sequence, expected variant identifier"},
    };
    // A case expecting an empty message passes only if validation accepts the body too, so those
    // bodies need a limit where their kind demands one.
    for (const Case& c : cases) EXPECT_EQ(timing_verdict(c.body), c.message) << c.body;
}

TEST(TimingRequestReading, AReadingFailureWinsOverALimit) {
    // This makes 70 checks, which breaks the limit of 64, and the unknown field sits in the 65th.
    // The reader must therefore go past the permitted count and report the field. Stopping at 64,
    // or counting first, would give the message about 1 through 64 entries instead.
    std::string checks = repeated(delay("d"), 64) + "," + delay("d", R"("max_us":1,"bad":1)") + "," + repeated(delay("d"), 5);
    EXPECT_EQ(timing_verdict(request_of(checks)),
              "unknown field `bad`, expected one of `id`, `from`, `to`, `min_us`, `max_us`, `source`");
}

// The same two checks are written in both forms, and the results are compared as whole values
// before single fields are looked at.
TEST(TimingRequestReading, PositionalAndObjectFormsReadTheSameCheck) {
    // The keys of the delay check are written out of their declared order on purpose, with the
    // type last, so the kind must be found before the other keys can be judged.
    auto object = parse_timing_check_request(nlohmann::ordered_json::parse(
        R"({"checks":[{"source":"RTL","max_us":500,"to":{"after_us":7,"occurrence":2,"edge":"rising","signal":"b"},"from":{"signal":3},"id":"d1","type":"delay"},
                      {"type":"period","id":"p1","signal":"clk"}]})"));
    // The outer array is the request and its single element is the list of checks. In the delay
    // check null keeps the place of min_us so that 500 is read as max_us.
    auto positional = parse_timing_check_request(nlohmann::ordered_json::parse(
        R"([[["delay","d1",[3],["b","rising",2,7],null,500,"RTL"],["period","p1","clk"]]])"));
    // Both results are asserted before they are dereferenced; a failed read prints its own message
    // here.
    ASSERT_TRUE(object.ok()) << object.error();
    ASSERT_TRUE(positional.ok()) << positional.error();
    EXPECT_EQ(*object, *positional);
    const auto& d = std::get<DelayCheck>(object->checks[0]);
    // Only the signal was given, so the rest shows the defaults of an edge reference: any edge,
    // the first occurrence and no earliest time.
    EXPECT_EQ(d.from, (EdgeRef{SignalRef::pin(3), EdgeKind::Any, 1, std::nullopt}));
    // Here all four parts were sent, so a value read into the wrong place would show: 2 is the
    // occurrence and 7 the earliest time.
    EXPECT_EQ(d.to, (EdgeRef{SignalRef::named("b"), EdgeKind::Rising, 2, 7}));
    // The object form leaves min_us out and the array form sends null. Both have to end up absent
    // rather than 0, which would be a real limit.
    EXPECT_FALSE(d.min_us);
    EXPECT_EQ(d.max_us, 500u);
    EXPECT_EQ(d.source, "RTL");
    // This default differs from that of an edge reference, which is any: validation refuses a
    // period measured on any edge.
    EXPECT_EQ(std::get<PeriodCheck>(object->checks[1]).which, EdgeKind::Rising) << "a period measures rising edges by default";
    // The name given back for a check is the same word that selects its kind in a request.
    EXPECT_EQ(check_type_name(object->checks[1]), "period");
}

}  // namespace
}  // namespace qv::analysis
