// A small HTTP client on WinHTTP (the platform's HTTP client object): a user agent, a list of custom
// headers sent with every request, connection and response time-outs, and requests that return the
// status and body. Server certificates are validated by WinHTTP as usual; redirects are followed.
// Every transport failure (bad URL, name lookup, refused connection, time-out, certificate) throws
// EWinHttpError with WinHTTP's message. The status code is reported, never raised.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/WinHttp.h"
#include "rtl/StringList.h"

struct HttpHeader {
    std::wstring Name;
    std::wstring Value;
};
using HttpHeaders = std::vector<HttpHeader>;

struct HttpResponse {
    DWORD StatusCode = 0;
    std::wstring ContentType;  // the Content-Type header as received, empty when absent
    std::string Body;          // the body's bytes as received
    // Code page named by the charset of ContentType; 0 when absent or unknown.
    unsigned CharsetCodePage() const;
};

// Code page named by the charset parameter of a Content-Type value; 0 when absent or unknown.
unsigned ContentTypeCodePage(std::wstring_view contentType);

class HttpClient {
public:
    HttpClient();

    const std::wstring& UserAgent() const { return FUserAgent; }
    void SetUserAgent(std::wstring userAgent) { FUserAgent = std::move(userAgent); }

    const HttpHeaders& CustomHeaders() const { return FCustomHeaders; }
    // Replaces the value of a custom header of that name (letter case ignored) or appends a new one.
    void SetCustomHeader(std::wstring_view name, std::wstring_view value);
    // Value of a custom header, empty when absent.
    std::wstring CustomHeader(std::wstring_view name) const;

    // Milliseconds; 0 waits without limit. The connection time-out covers name lookup and connecting,
    // the response time-out sending the request and every wait for response data.
    int ConnectionTimeout() const { return FConnectionTimeout; }
    int ResponseTimeout() const { return FResponseTimeout; }
    void SetConnectionTimeout(int milliseconds) { FConnectionTimeout = milliseconds; }
    void SetResponseTimeout(int milliseconds) { FResponseTimeout = milliseconds; }

    // Performs one request. The custom headers go first; an extra header of the same name as a custom
    // one replaces it for this request, any other is added. A user agent, header name or header value
    // holding a carriage return, line feed or NUL, or a header name holding a colon, throws Exception
    // naming it before anything is sent.
    HttpResponse Execute(std::wstring_view method, const std::wstring& url, std::string_view body = {},
                         const HttpHeaders& extraHeaders = {});
    HttpResponse Get(const std::wstring& url, const HttpHeaders& extraHeaders = {}) {
        return Execute(L"GET", url, {}, extraHeaders);
    }
    HttpResponse Post(const std::wstring& url, std::string_view body, const HttpHeaders& extraHeaders = {}) {
        return Execute(L"POST", url, body, extraHeaders);
    }

    // An HTML form body (application/x-www-form-urlencoded) from name=value lines: names and values are
    // percent-encoded from the given code page, blanks become "+", pairs are joined by "&". Characters
    // the code page cannot hold are sent as "&#N;" references, as browsers do.
    static std::string EncodeForm(const TStringList& fields, unsigned codePage);

private:
    std::wstring FUserAgent;
    HttpHeaders FCustomHeaders;
    int FConnectionTimeout = 60000;
    int FResponseTimeout = 60000;
};
