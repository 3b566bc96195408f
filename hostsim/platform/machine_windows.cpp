// Windows's own version, read where it does not depend on the program's
// manifest (GetVersionEx answers 6.2 to a program that declares no newer
// system), and the update build and release name the registry keeps.
#include "machine.h"
#include "utf8_windows.h"

#include <windows.h>

#include <string>

namespace {

struct OsVersion {
    ULONG size;
    ULONG major;
    ULONG minor;
    ULONG build;
    ULONG platform;
    WCHAR servicePack[128];
};
using RtlGetVersionFunction = LONG(WINAPI*)(OsVersion*);
using WineGetVersionFunction = const char*(__cdecl*)();

constexpr wchar_t kCurrentVersion[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

nlohmann::json RegistryText(const wchar_t* value) {
    wchar_t text[256];
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kCurrentVersion, value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) {
        return nullptr;
    }
    return Utf8(text);
}

nlohmann::json RegistryNumber(const wchar_t* value) {
    DWORD number = 0;
    DWORD size = sizeof number;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kCurrentVersion, value, RRF_RT_REG_DWORD, nullptr, &number, &size) !=
        ERROR_SUCCESS) {
        return nullptr;
    }
    return number;
}

}  // namespace

nlohmann::json MachineRecord() {
    nlohmann::json machine = {{"system", "Windows"}, {"version", nullptr}, {"build", nullptr}};
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto getVersion = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void*>(ntdll != nullptr ? GetProcAddress(ntdll, "RtlGetVersion") : nullptr));
    OsVersion version{};
    version.size = sizeof version;
    if (getVersion != nullptr && getVersion(&version) == 0) {
        machine["version"] = std::to_string(version.major) + "." + std::to_string(version.minor);
        machine["build"] = version.build;
    }
    machine["updateBuild"] = RegistryNumber(L"UBR");
    machine["release"] = RegistryText(L"DisplayVersion");
    machine["product"] = RegistryText(L"ProductName");
    // Under Wine the system is Wine's, which says so.
    const auto wine = reinterpret_cast<WineGetVersionFunction>(
        reinterpret_cast<void*>(ntdll != nullptr ? GetProcAddress(ntdll, "wine_get_version") : nullptr));
    if (wine != nullptr) machine["wine"] = wine();
    return machine;
}
