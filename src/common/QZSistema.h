// Unit QZ.Sistema: facts about the running program and the machine, as class-level routines of TSistema.
#pragma once
#include <windows.h>

#include <string>

class TSistema {
public:
    TSistema() = delete;

    // File version of the running executable, "a.b.c.d". Failures raise "Erro na clsse TSistema : \r\r<message>".
    static std::wstring GetVersao();
    // File version of pFile followed by " (R)". A missing file raises
    // "Arquivo passado como parâmetro não existe: <pFile>"; other failures as GetVersao().
    static std::wstring GetVersao(const std::wstring& pFile);
    // Whether a running process's executable is named ExeName (ASCII letter case ignored, whole name only).
    static bool GetProcessoAberto(const std::wstring& ExeName);
    // "ProductName - CurrentVersion - CurrentBuild" of the Windows version key; unreadable pieces are empty.
    static std::wstring GetOS();
    // The first IPv4 address of the machine's host name, "a.b.c.d"; empty when there is none.
    static std::wstring GetIP();
    // CPUID leaf 1 as EAX-EBX-ECX-EDX, each 8 upper-case hexadecimal digits (35 characters).
    static std::wstring GetSerialMotheboard();
    // MD5 of the text as 7-bit ASCII (other characters become "?"), 32 upper-case hexadecimal digits.
    static std::wstring GetMD5(const std::wstring& texto);
    // Whether a TCP connection to ConnectivityProbeHost, port 80, can be made (IPv4, then IPv6).
    static bool GetConexaoInternet();
    // Whether a TCP connection to host Url, port 80, can be made: IPv4 first, then IPv6. Each attempt
    // waits at most 2000 ms. When the IPv6 attempt after a failed IPv4 attempt fails too, its error
    // (Win32Error with the Winsock code) reaches the caller.
    static bool GetConexaoInternet(const std::wstring& Url);
    static std::wstring GetNavegador();  // "DESKTOP"
    static int GetStatusBarHeight();     // 0
    static bool GetGPSStatus();          // true
    static void HabilitaGPS();           // no effect on this platform
    static void Vibrate(UINT32 Milliseconds);  // no effect on this platform
};

namespace TSistemaProbe {
// The connection probe of GetConexaoInternet on any port; GetConexaoInternet asks for port 80.
bool Connect(const std::wstring& Host, unsigned short Port);
}  // namespace TSistemaProbe
