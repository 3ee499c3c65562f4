#include "common/QZCloud.h"

#include <windows.h>

namespace {

// Copies keys and values in list order, duplicates included. Entries must not be null, as each one
// is dereferenced.
HttpHeaders ExtraHeaders(const TQZHeaderList& list) {
    HttpHeaders headers;
    headers.reserve(list.size());
    for (const auto& h : list) headers.push_back({h->Key(), h->Value()});
    return headers;
}

}  // namespace

// Every failure of the base error type while a request is prepared or performed becomes an
// EQZCloudException with the same message; other errors pass through.
template <typename F>
auto TQZCloud::Request(F&& work) {
    try {
        return work();
    } catch (const EQZCloudException&) {
        throw;
    } catch (const Exception& e) {
        RAISE(EQZCloudException, e.Message());
    }
}

TQZCloud::TQZCloud(TComponent* AOwner)
    : TComponent(AOwner), FParams(std::make_unique<TStringList>()), FHeaders(std::make_unique<TQZHeaderList>()) {
    // The client must exist before the setters below and SetTimeout, which dereference it.
    FNetHttp = std::make_unique<HttpClient>();
    FNetHttp->SetUserAgent(L"Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:64.0) Gecko/20100101 Firefox/64.0");
    FNetHttp->SetCustomHeader(L"Content-Type", L"application/x-www-form-urlencoded; charset=ISO-8859-1");
    FNetHttp->SetCustomHeader(L"Accept", L"");
    SetTimeout(60000);
}

TQZCloud::~TQZCloud() {
    FParams.reset();
    FHeaders.reset();
    FNetHttp.reset();
}

// Null becomes an empty list, because Params() dereferences the holder unchecked; SetHeaders does
// the same for Headers(). References obtained earlier dangle after the swap.
void TQZCloud::SetParams(std::unique_ptr<TStringList> value) { FParams = value ? std::move(value) : std::make_unique<TStringList>(); }
void TQZCloud::SetHeaders(std::unique_ptr<TQZHeaderList> value) {
    FHeaders = value ? std::move(value) : std::make_unique<TQZHeaderList>();
}

void TQZCloud::SetTimeout(int Timeout) {
    FNetHttp->SetConnectionTimeout(Timeout);
    FNetHttp->SetResponseTimeout(Timeout);
}
void TQZCloud::SetUserAgent(const std::wstring& UserAgent) { FNetHttp->SetUserAgent(UserAgent); }
void TQZCloud::SetContentType(const std::wstring& Content) { FNetHttp->SetCustomHeader(L"Content-Type", Content); }
void TQZCloud::SetAccept(const std::wstring& Accept) { FNetHttp->SetCustomHeader(L"Accept", Accept); }
void TQZCloud::SetAcceptLanguage(const std::wstring& AcceptLanguage) {
    FNetHttp->SetCustomHeader(L"Accept-Language", AcceptLanguage);
}

std::wstring TQZCloud::Get(const std::wstring& AURL) {
    return Request([&] { return TEncoding::ANSI().GetString(FNetHttp->Get(AURL).Body); });
}

std::wstring TQZCloud::Get(const std::wstring& AURL, const TEncoding* Encondig) {
    return Request([&] {
        HttpResponse response = FNetHttp->Get(AURL);
        if (Encondig) return Encondig->GetString(response.Body);
        unsigned codePage = response.CharsetCodePage();
        return TEncoding(codePage ? codePage : CP_UTF8).GetString(response.Body);
    });
}

std::wstring TQZCloud::Get(const std::wstring& AURL, TStream& AResponseContent) {
    return Request([&] {
        // The request finishes before Write is called, so a failed request leaves the stream
        // untouched.
        AResponseContent.Write(FNetHttp->Get(AURL).Body);
        return std::wstring();
    });
}

std::wstring TQZCloud::Get(const std::wstring& AURL, TStream& AResponseContent, const TQZHeaderList& AHeader) {
    return Request([&] {
        HttpResponse response = FNetHttp->Get(AURL, ExtraHeaders(AHeader));
        // The write precedes the decoding, so the stream already holds the body if decoding
        // throws.
        AResponseContent.Write(response.Body);
        return TEncoding::ANSI().GetString(response.Body);
    });
}

std::wstring TQZCloud::Post(const std::wstring& AURL, const TStringList& ASource) {
    return Request([&] {
        // The form is encoded in the charset the Content-Type header declares (ISO-8859-1 by default).
        unsigned codePage = ContentTypeCodePage(FNetHttp->CustomHeader(L"Content-Type"));
        // A code page of 0 selects UTF-8 for the form fields; the answer is decoded as ANSI either
        // way.
        std::string body = HttpClient::EncodeForm(ASource, codePage ? codePage : CP_UTF8);
        return TEncoding::ANSI().GetString(FNetHttp->Post(AURL, body).Body);
    });
}

std::wstring TQZCloud::Post(const std::wstring& AURL, const std::wstring& ASource, const TQZHeaderList& AHeader) {
    return Request([&] {
        HttpResponse response = FNetHttp->Post(AURL, TEncoding::UTF8().GetBytes(ASource), ExtraHeaders(AHeader));
        return TEncoding::UTF8().GetString(response.Body);
    });
}
