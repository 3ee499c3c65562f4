#include "common/QZSistema.h"

#include <cpuid.h>

#include "BuildSettings.h"
#include "platform/FileSystem.h"
#include "platform/Md5.h"
#include "platform/ProcessSnapshot.h"
#include "platform/Registry.h"
#include "platform/Sockets.h"
#include "platform/VersionResource.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"

namespace {

const wchar_t* const kClassName = L"TSistema";

[[noreturn]] void RaiseWrapped(const std::wstring& message) {
    RAISE(Exception, L"Erro na clsse " + std::wstring(kClassName) + L" : \r\r" + message);
}

std::wstring FileVersionText(const std::wstring& file) {
    try {
        return VersionResource::ReadFileVersion(file).ToString();
    } catch (const Exception& e) {
        RaiseWrapped(e.Message());
    } catch (const std::exception& e) {
        RaiseWrapped(Text::FromUtf8(e.what()));
    }
}

// The text after the last backslash (the whole text when there is none).
std::wstring AfterLastSeparator(const std::wstring& name) {
    const size_t slash = name.find_last_of(L'\\');
    return slash == std::wstring::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::wstring TSistema::GetVersao() { return FileVersionText(FileSystem::ModuleFileName()); }

std::wstring TSistema::GetVersao(const std::wstring& pFile) {
    if (!FileSystem::FileExists(pFile)) RAISE(Exception, L"Arquivo passado como parâmetro não existe: " + pFile);
    return FileVersionText(pFile) + L" (R)";
}

bool TSistema::GetProcessoAberto(const std::wstring& ExeName) {
    const std::wstring wanted = Text::UpperCaseAscii(ExeName);
    return ProcessSnapshot::FindProcess([&](const ProcessSnapshot::ProcessEntry& process) {
        // A process still starting up may have no image name yet; it names no executable, the empty name included.
        const std::wstring base = AfterLastSeparator(process.ExeFile);
        if (base.empty()) return false;
        return Text::UpperCaseAscii(base) == wanted ||
               Text::UpperCaseAscii(process.ExeFile) == wanted;
    });
}

std::wstring TSistema::GetOS() {
    // The process's own view: a 32-bit program on a 64-bit system sees the values WOW64 keeps for it.
    std::optional<RegKey> key;
    try {
        key = RegKey::TryOpen(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", RegAccess::Read,
                              RegView::ProcessOwn);
    } catch (const ERegistryException&) {
        // An unreadable key reads as a missing one: every piece is empty.
    }
    auto read = [&key](const wchar_t* name) -> std::wstring {
        if (!key) return L"";
        try {
            return key->TryReadString(name).value_or(L"");
        } catch (const ERegistryException&) {
            return L"";  // a value of another type
        }
    };
    return read(L"ProductName") + L" - " + read(L"CurrentVersion") + L" - " + read(L"CurrentBuild");
}

std::wstring TSistema::GetIP() {
    try {
        WinsockSession session(MAKEWORD(2, 0));
        return Sockets::FirstIPv4Address(Sockets::HostName()).value_or(L"");
    } catch (const Exception&) {
        return L"";
    }
}

std::wstring TSistema::GetSerialMotheboard() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(1, eax, ebx, ecx, edx);
    return Text::Format(L"%08X-%08X-%08X-%08X", eax, ebx, ecx, edx);
}

std::wstring TSistema::GetMD5(const std::wstring& texto) {
    std::string bytes(texto.size(), '?');
    for (size_t i = 0; i < texto.size(); ++i)
        if (texto[i] <= 127) bytes[i] = static_cast<char>(texto[i]);
    std::wstring hex;
    for (unsigned char b : Md5::Compute(bytes)) hex += Text::Format(L"%02X", b);
    return hex;
}

bool TSistemaProbe::Connect(const std::wstring& Host, unsigned short Port) {
    WinsockSession session;
    Sockets::TcpClient client;
    client.Port = Port;
    client.ReadTimeout = 2000;
    client.ConnectTimeout = 2000;
    client.Host = Host;
    client.IPVersion = Sockets::IpVersion::IPv4;
    // Connect either connects or throws.
    try {
        client.Connect();
        return true;
    } catch (const Exception&) {
        // The IPv4 attempt failed: one last try over IPv6, whose error goes to the caller.
        client.IPVersion = Sockets::IpVersion::IPv6;
        client.Connect();
        return true;
    }
}

bool TSistema::GetConexaoInternet() { return GetConexaoInternet(BuildSettings::ConnectivityProbeHost); }

bool TSistema::GetConexaoInternet(const std::wstring& Url) { return TSistemaProbe::Connect(Url, 80); }

std::wstring TSistema::GetNavegador() { return L"DESKTOP"; }

int TSistema::GetStatusBarHeight() { return 0; }

bool TSistema::GetGPSStatus() { return true; }

void TSistema::HabilitaGPS() {}

void TSistema::Vibrate(UINT32 Milliseconds) { (void)Milliseconds; }
