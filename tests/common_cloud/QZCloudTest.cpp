// TQZCloud against a loopback HTTP server run by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include "LoopbackHttpServer.h"
#include "common/QZCloud.h"
#include "rtl/Text.h"

namespace {

// The server tests compare these literals with the bytes received, so a changed default in the
// wrapper fails here.
const char* const DefaultAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:64.0) Gecko/20100101 Firefox/64.0";
const char* const DefaultContentType = "application/x-www-form-urlencoded; charset=ISO-8859-1";

// Builds the list entry by entry, because the elements of an initializer_list are const and a
// unique_ptr could not be moved out of one. HeaderList({}) gives an empty list and not a null
// pointer, so callers can dereference the result.
std::unique_ptr<TQZHeaderList> HeaderList(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> items) {
    auto list = std::make_unique<TQZHeaderList>();
    for (const auto& [k, v] : items) list->push_back(std::make_unique<TQZHeader>(k, v));
    return list;
}

// Lower-cases the names so that comparisons ignore letter case. Repeated headers stay repeated, so
// one sent twice shows up as an extra entry.
std::vector<std::string> HeaderNames(const ReceivedRequest& r) {
    std::vector<std::string> names;
    for (const auto& h : r.Headers) names.push_back(Text::ToUtf8(Text::LowerCaseAscii(Text::FromUtf8(h.first))));
    return names;
}

}  // namespace

// Looks at the defaults twice, first as settings and then as sent, and repeats the request after
// the setters have run. The server records in arrival order, so requests[0] shows the defaults and
// requests[1] the changed values.
TEST(QZCloud, DefaultsAreSentAndSetAcceptReplacesTheEntry) {
    TQZCloud cloud(nullptr);
    const auto& custom = cloud.NetHttp().CustomHeaders();
    // An assertion that ends the test, because the lines below index entries 0 and 1.
    ASSERT_EQ(custom.size(), 2u);
    EXPECT_EQ(custom[0].Name, L"Content-Type");
    EXPECT_EQ(custom[0].Value, Text::FromUtf8(DefaultContentType));
    EXPECT_EQ(custom[1].Name, L"Accept");
    EXPECT_EQ(custom[1].Value, L"");
    EXPECT_EQ(cloud.NetHttp().ConnectionTimeout(), 60000);
    EXPECT_EQ(cloud.NetHttp().ResponseTimeout(), 60000);

    LoopbackHttpServer server;
    server.SetResponse("200 OK", "text/plain", "ok");
    EXPECT_EQ(cloud.Get(server.Url("/a?x=1")), L"ok");

    cloud.SetAccept(L"application/json");
    cloud.SetAcceptLanguage(L"pt-BR");
    cloud.SetUserAgent(L"QZ test agent");
    // Two default entries plus Accept-Language make three: SetAccept changed the entry already
    // there, and the user agent is not counted among the custom headers.
    ASSERT_EQ(cloud.NetHttp().CustomHeaders().size(), 3u);
    EXPECT_EQ(cloud.NetHttp().CustomHeader(L"accept"), L"application/json");
    EXPECT_EQ(cloud.Get(server.Url("/b")), L"ok");

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto& first = requests[0];
    EXPECT_EQ(first.Method, "GET");
    EXPECT_EQ(first.Target, "/a?x=1");
    EXPECT_EQ(first.HeaderValues("User-Agent"), std::vector<std::string>{DefaultAgent});
    EXPECT_EQ(first.HeaderValues("Content-Type"), std::vector<std::string>{DefaultContentType});
    // A loop, because an empty Accept may be sent as an empty header or left out altogether; both
    // pass, and a value that is not empty fails.
    for (const auto& accept : first.HeaderValues("Accept")) EXPECT_EQ(accept, "") << "the default Accept is empty";

    const auto& second = requests[1];
    // Comparing with a list of one value also proves that the header was sent once, without the
    // old empty entry beside it.
    EXPECT_EQ(second.HeaderValues("Accept"), std::vector<std::string>{"application/json"});
    EXPECT_EQ(second.HeaderValues("Accept-Language"), std::vector<std::string>{"pt-BR"});
    EXPECT_EQ(second.HeaderValues("User-Agent"), std::vector<std::string>{"QZ test agent"});
}

// An HTTP error status is an answer and not a transport failure: both forms of Get return the body
// and throw nothing.
TEST(QZCloud, ErrorPagesAreReturnedAsBodies) {
    LoopbackHttpServer server;
    server.SetResponse("404 Not Found", "text/html", "<h1>pagina nao encontrada</h1>");
    TQZCloud cloud(nullptr);
    EXPECT_EQ(cloud.Get(server.Url("/missing")), L"<h1>pagina nao encontrada</h1>");
    server.SetResponse("500 Internal Server Error", "text/plain", "falhou");
    EXPECT_EQ(cloud.Get(server.Url("/"), nullptr), L"falhou");
}

TEST(QZCloud, TextPostIsUtf8AndTheAnswerIsDecodedAsUtf8) {
    LoopbackHttpServer server;
    // The Content-Type names no charset, so the accents in the expected result show that this form
    // of Post decodes as UTF-8 without being told.
    server.SetResponse("200 OK", "application/json", "{\"cidade\":\"S\xC3\xA3o Jos\xC3\xA9\"}");
    TQZCloud cloud(nullptr);
    auto none = HeaderList({});
    EXPECT_EQ(cloud.Post(server.Url("/api"), L"{\"nome\":\"Ação\"}", *none), L"{\"cidade\":\"São José\"}");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Body, "{\"nome\":\"A\xC3\xA7\xC3\xA3o\"}") << "two UTF-8 bytes per accented letter, no BOM";
}

TEST(QZCloud, HeaderTakingRequestsSendExactlyTheGivenHeaders) {
    LoopbackHttpServer server;
    server.SetResponse("200 OK", "text/plain", "corpo");
    TQZCloud cloud(nullptr);
    // What the wrapper holds in Headers is not sent: only the list handed to the request.
    cloud.SetHeaders(HeaderList({{L"X-Held", L"never"}}));
    TStream stream;
    // This form puts the body in the stream and returns empty text; the form that also takes
    // headers, used below, fills the stream and returns the text as well.
    EXPECT_EQ(cloud.Get(server.Url("/plain"), stream), L"");
    EXPECT_EQ(stream.Bytes(), "corpo");

    auto extra = HeaderList({{L"X-Token", L"abc123"}, {L"X-Cliente", L"42"}});
    TStream second;
    EXPECT_EQ(cloud.Get(server.Url("/with"), second, *extra), L"corpo");
    EXPECT_EQ(second.Bytes(), "corpo");
    EXPECT_EQ(cloud.Post(server.Url("/post"), L"x", *extra), L"corpo");
    // An extra header of a custom header's name replaces it for that request, without a second entry.
    auto json = HeaderList({{L"Content-Type", L"application/json"}});
    EXPECT_EQ(cloud.Post(server.Url("/json"), L"{}", *json), L"corpo");

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    // Request 0 went out without extras, so its names plus the two extras must equal the names of
    // request 1: nothing lost, nothing added. Both lists are sorted because the order is not under
    // test. A header wrongly added to both would cancel out, so X-Held gets its own check below.
    auto baseline = HeaderNames(requests[0]);
    auto withExtras = HeaderNames(requests[1]);
    baseline.push_back("x-token");
    baseline.push_back("x-cliente");
    std::sort(baseline.begin(), baseline.end());
    std::sort(withExtras.begin(), withExtras.end());
    EXPECT_EQ(withExtras, baseline);
    EXPECT_EQ(requests[1].HeaderValues("X-Token"), std::vector<std::string>{"abc123"});
    EXPECT_EQ(requests[1].HeaderValues("X-Cliente"), std::vector<std::string>{"42"});
    EXPECT_TRUE(requests[2].HeaderValues("X-Held").empty());
    EXPECT_EQ(requests[2].HeaderValues("X-Token"), std::vector<std::string>{"abc123"});
    EXPECT_EQ(requests[3].HeaderValues("Content-Type"), std::vector<std::string>{"application/json"});
    EXPECT_EQ(cloud.NetHttp().CustomHeader(L"Content-Type"), Text::FromUtf8(DefaultContentType)) << "the setting is kept";
}

// Posts the same parameters twice and changes only the declared Content-Type in between; the
// charset named there decides the bytes behind the percent signs. For example, é is %E9 in the
// first body and %C3%A9 in the second.
TEST(QZCloud, FormPostUsesTheDeclaredCharset) {
    LoopbackHttpServer server;
    server.SetResponse("200 OK", "text/plain", "recebido");
    TQZCloud cloud(nullptr);
    cloud.Params().Add(L"nome=José da Silva");
    cloud.Params().Add(L"cidade=São Paulo & região");
    // In the ISO-8859-1 body this becomes the reference &#8364;, whose own &, # and ; are then
    // percent-encoded, giving %26%238364%3B.
    cloud.Params().Add(L"valor=10€");
    EXPECT_EQ(cloud.Post(server.Url("/form"), cloud.Params()), L"recebido");
    cloud.SetContentType(L"application/x-www-form-urlencoded; charset=UTF-8");
    EXPECT_EQ(cloud.Post(server.Url("/form"), cloud.Params()), L"recebido");

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // ISO-8859-1 by default; the euro sign has no place in it and goes as a character reference.
    EXPECT_EQ(requests[0].Body, "nome=Jos%E9+da+Silva&cidade=S%E3o+Paulo+%26+regi%E3o&valor=10%26%238364%3B");
    EXPECT_EQ(requests[0].HeaderValues("Content-Type"), std::vector<std::string>{DefaultContentType});
    // UTF-8 can hold the euro sign, so it goes as its three bytes E2 82 AC and needs no reference.
    // Blanks are still + and the ampersand inside a value still %26, which keeps it apart from the
    // & between fields.
    EXPECT_EQ(requests[1].Body, "nome=Jos%C3%A9+da+Silva&cidade=S%C3%A3o+Paulo+%26+regi%C3%A3o&valor=10%E2%82%AC");
}

TEST(QZCloud, EncodingsOfTheAnswer) {
    LoopbackHttpServer server;
    TQZCloud cloud(nullptr);
    // A null encoding follows the answer's charset.
    server.SetResponse("200 OK", "text/plain; charset=ISO-8859-1", "a\xE7\xE3o");
    EXPECT_EQ(cloud.Get(server.Url("/"), nullptr), L"ação");
    server.SetResponse("200 OK", "text/plain; charset=utf-8", "a\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(cloud.Get(server.Url("/"), nullptr), L"ação");
    // A given encoding wins over the charset.
    server.SetResponse("200 OK", "text/plain; charset=ISO-8859-1", "a\xC3\xA7\xC3\xA3o");
    // Read as the declared ISO-8859-1, the six bytes would give six characters; the four expected
    // letters show that the argument decided.
    EXPECT_EQ(cloud.Get(server.Url("/"), &TEncoding::UTF8()), L"ação");
    // The plain Get decodes with the system's ANSI code page.
    EXPECT_EQ(cloud.Get(server.Url("/")), Text::FromAnsi("a\xC3\xA7\xC3\xA3o"));
}

// Sends three kinds of unusable address through all the Get and Post forms used in these tests: a
// port that refuses, text that is no address, and a scheme other than HTTP. Callers then need to
// catch only one exception type.
TEST(QZCloud, TransportFailuresBecomeCloudExceptions) {
    TQZCloud cloud(nullptr);
    auto none = HeaderList({});
    // Shared by all the failing requests, so the size check at the end covers each of them: a
    // failure must leave nothing in the caller's stream.
    TStream stream;
    const std::wstring refused = L"http://127.0.0.1:" + std::to_wstring(UnusedLoopbackPort()) + L"/";
    for (const std::wstring& url : {refused, std::wstring(L"not a url"), std::wstring(L"ftp://127.0.0.1/x")}) {
        EXPECT_THROW(cloud.Get(url), EQZCloudException) << Text::ToUtf8(url);
        EXPECT_THROW(cloud.Get(url, nullptr), EQZCloudException);
        EXPECT_THROW(cloud.Get(url, stream), EQZCloudException);
        EXPECT_THROW(cloud.Get(url, stream, *none), EQZCloudException);
        EXPECT_THROW(cloud.Post(url, cloud.Params()), EQZCloudException);
        EXPECT_THROW(cloud.Post(url, L"x", *none), EQZCloudException);
    }
    // The loop has already checked the type; this checks that the message keeps both the error
    // number and its readable text.
    try {
        cloud.Get(refused);
    } catch (const EQZCloudException& e) {
        EXPECT_NE(e.Message().find(L"12029"), std::wstring::npos) << e.what();
        EXPECT_NE(e.Message().find(L"could not be established"), std::wstring::npos) << e.what();
    }
    EXPECT_EQ(stream.Size(), 0u);
}

TEST(QZCloud, HeaderTextThatWouldStartAnotherHeaderIsRefusedBeforeSending) {
    LoopbackHttpServer server;
    server.SetResponse("200 OK", "text/plain", "ok");
    // CR LF ends a header line, so the rest of this value would arrive at the server as a header
    // of its own.
    const std::wstring injected = L"x\r\nX-Injected: 1";
    struct Case {
        const char* what;
        std::function<void(TQZCloud&)> setting;       // a setting of the wrapper, or nothing
        std::unique_ptr<TQZHeaderList> extra;         // the extra headers of the request
    };
    // Filled with push_back because the unique_ptr member makes Case movable but not copyable,
    // which rules out a braced list of cases.
    std::vector<Case> cases;
    cases.push_back({"user agent", [&](TQZCloud& c) { c.SetUserAgent(injected); }, HeaderList({})});
    cases.push_back({"Accept", [&](TQZCloud& c) { c.SetAccept(injected); }, HeaderList({})});
    // A lone LF here, and a lone CR in the next case, must be refused just like the pair.
    cases.push_back({"Content-Type", [&](TQZCloud& c) { c.SetContentType(L"text/plain\nX-Injected: 1"); }, HeaderList({})});
    cases.push_back({"Accept-Language", [&](TQZCloud& c) { c.SetAcceptLanguage(L"pt\rX-Injected: 1"); }, HeaderList({})});
    cases.push_back({"extra value", nullptr, HeaderList({{L"X-Token", injected.c_str()}})});
    cases.push_back({"extra name", nullptr, HeaderList({{L"X-Injected: 1\r\nX-Token", L"a"}})});
    // No line break in this one: a colon inside the name would move the border between name and
    // value.
    cases.push_back({"name with a colon", nullptr, HeaderList({{L"X-Injected: 1", L"a"}})});
    for (auto& c : cases) {
        TQZCloud cloud(nullptr);
        // Runs outside the try block, so the setter itself must accept the text; the refusal is
        // expected from the request. The wrapper is new for each case, so a bad setting cannot
        // spoil the next one.
        if (c.setting) c.setting(cloud);
        TStream stream;
        for (int request = 0; request < 2; ++request) {
            try {
                if (request == 0)
                    cloud.Get(server.Url("/"), stream, *c.extra);
                else
                    cloud.Post(server.Url("/"), L"body", *c.extra);
                ADD_FAILURE() << c.what << ": the request was sent";
            } catch (const EQZCloudException& e) {
                EXPECT_NE(e.Message().find(L"cannot be sent"), std::wstring::npos) << c.what << ": " << e.what();
            }
        }
    }
    // Seven cases with a Get and a Post each make 14 requests, and the server would have recorded
    // any that got through.
    EXPECT_TRUE(server.Requests().empty()) << "a refused request reached the server";

    // Values without line breaks still go out as given, blanks and colons included.
    TQZCloud cloud(nullptr);
    cloud.SetAccept(L"text/html; q=0.9, */*: odd");
    TStream stream;
    EXPECT_EQ(cloud.Get(server.Url("/"), stream, *HeaderList({{L"X-Time", L"12:30"}})), L"ok");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].HeaderValues("X-Time"), std::vector<std::string>{"12:30"});
}

TEST(QZCloud, ATimeOutEndsARequestThatIsNeverAnswered) {
    LoopbackHttpServer silent(LoopbackHttpServer::Mode::Silent);
    TQZCloud cloud(nullptr);
    cloud.SetTimeout(5000);
    // The request runs on its own thread so that the test can limit how long it waits. Every
    // outcome becomes text, so another exception type shows up in the message check instead of
    // being thrown by get().
    auto outcome = std::async(std::launch::async, [&]() -> std::wstring {
        try {
            cloud.Get(silent.Url("/slow"));
            return L"answered";
        } catch (const EQZCloudException& e) {
            return e.Message();
        } catch (...) {
            return L"another error type";
        }
    });
    // The test's own bound, well above the 5 s time-out; past it the server lets go so the thread ends.
    bool finished = outcome.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Must come after wait_for, which has noted whether the request ended by itself, and before
    // get(), which would otherwise block for as long as the request hangs.
    silent.Stop();
    std::wstring message = outcome.get();
    ASSERT_TRUE(finished) << "the request outlived its time-out";
    EXPECT_NE(message.find(L"timed out"), std::wstring::npos) << Text::ToUtf8(message);
}

TEST(QZCloud, AnOwnerFreesTheWrappersItOwns) {
    TComponent owner(nullptr);
    // The first wrapper is deleted by hand and must leave the owner's list, or it would be freed
    // twice; the second is left for the owner to free at the end of the test.
    auto* first = new TQZCloud(&owner);
    new TQZCloud(&owner);
    EXPECT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(first->Owner(), &owner);
    delete first;
    EXPECT_EQ(owner.ComponentCount(), 1) << "a wrapper freed first leaves its owner";
}
