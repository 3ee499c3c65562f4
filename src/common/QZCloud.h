// Unit QZ.Cloud: TQZCloud wraps the HTTP client for form posts, text posts and downloads, with the
// library's default request headers, one time-out and one exception class for every transport failure.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/HttpClient.h"
#include "rtl/ByteStream.h"
#include "rtl/Component.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "rtl/StringList.h"

// One extra request header, fixed when made.
class TQZHeader {
public:
    TQZHeader(std::wstring Key, std::wstring Value) : FKey(std::move(Key)), FValue(std::move(Value)) {}
    const std::wstring& Key() const { return FKey; }
    const std::wstring& Value() const { return FValue; }

private:
    std::wstring FKey;
    std::wstring FValue;
};

// A list of headers that owns them.
using TQZHeaderList = std::vector<std::unique_ptr<TQZHeader>>;

// The one error the requests raise; its message is the transport's.
class EQZCloudException : public Exception {
public:
    using Exception::Exception;
};

class TQZCloud : public TComponent {
public:
    explicit TQZCloud(TComponent* AOwner = nullptr);
    ~TQZCloud() override;

    // Holders the caller fills and passes to Post or to the header-taking requests; setting one replaces
    // (and frees) the held list, and the wrapper owns the new one.
    TStringList& Params() { return *FParams; }
    void SetParams(std::unique_ptr<TStringList> value);
    TQZHeaderList& Headers() { return *FHeaders; }
    void SetHeaders(std::unique_ptr<TQZHeaderList> value);

    // The HTTP client, whose custom headers and user agent the settings below change.
    const HttpClient& NetHttp() const { return *FNetHttp; }

    void SetTimeout(int Timeout);  // milliseconds, for connecting and for the response
    void SetUserAgent(const std::wstring& UserAgent);
    void SetContentType(const std::wstring& Content);
    void SetAccept(const std::wstring& Accept);
    void SetAcceptLanguage(const std::wstring& AcceptLanguage);

    // GET; the body decoded with the system's ANSI code page.
    std::wstring Get(const std::wstring& AURL);
    // GET; the body decoded with Encondig, or with a null encoding by the response's charset (UTF-8 when
    // it names none).
    std::wstring Get(const std::wstring& AURL, const TEncoding* Encondig);
    // GET; the body is written into AResponseContent at its position; returns empty text.
    std::wstring Get(const std::wstring& AURL, TStream& AResponseContent);
    // GET with one extra header per entry of AHeader; the body is written into AResponseContent and also
    // returned decoded with the system's ANSI code page.
    std::wstring Get(const std::wstring& AURL, TStream& AResponseContent, const TQZHeaderList& AHeader);
    // POST of ASource's name=value lines as an HTML form; the answer decoded with the ANSI code page.
    std::wstring Post(const std::wstring& AURL, const TStringList& ASource);
    // POST of ASource as UTF-8 (no byte-order mark) with one extra header per entry of AHeader; the answer
    // decoded as UTF-8.
    std::wstring Post(const std::wstring& AURL, const std::wstring& ASource, const TQZHeaderList& AHeader);

private:
    template <typename F>
    auto Request(F&& work);

    std::unique_ptr<HttpClient> FNetHttp;
    std::unique_ptr<TStringList> FParams;
    std::unique_ptr<TQZHeaderList> FHeaders;
};
