// Sends "init" to the module in a process of its own and tells which GameInput
// runtime got loaded: the runtime search tests start it once per layout of
// runtimes, because a loaded runtime stays for the life of the process.
//
//   runtime_search_driver [--later SOURCE TARGET] [--by-name FILE]...
//
// Sends "init"; with --later, copies SOURCE to TARGET and sends "init" again.
// Prints the host's calls, then "runtime PATH" for every GameInput runtime
// loaded in the process and "helper PATH" for the DLL a stand-in imports,
// then for each --by-name FILE "by name FILE: PATH",
// the file a load by bare name gets, to show that a planted DLL was within
// reach of the search path.
#include "recording_host.h"
#include "wide_text.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

namespace {

void Print(const std::string& line) { std::printf("%s\n", line.c_str()); }

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The whole path: a snapshot's own stops at MAX_PATH.
std::string ModulePath(HMODULE module) {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size())));
    return Narrow(path);
}

// "runtime PATH" and "helper PATH" lines, in the order the modules were loaded.
std::vector<std::string> LoadedRuntimes() {
    const struct {
        const wchar_t* file;
        const char* kind;
    } watched[] = {{L"gameinputredist.dll", "runtime"}, {L"gameinput.dll", "runtime"}, {L"runtime-helper.dll", "helper"}};
    std::vector<std::string> lines;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (snapshot == INVALID_HANDLE_VALUE) {
        Print("module snapshot failed with error " + std::to_string(GetLastError()));
        return lines;
    }
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
        const std::wstring name = Lower(entry.szModule);
        for (const auto& w : watched) {
            if (name == w.file) lines.push_back(std::string(w.kind) + " " + ModulePath(entry.hModule));
        }
    }
    CloseHandle(snapshot);
    return lines;
}

std::string LoadByName(const std::wstring& file) {
    const HMODULE module = LoadLibraryW(file.c_str());
    if (module == nullptr) return "none (error " + std::to_string(GetLastError()) + ")";
    return ModulePath(module);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring laterSource, laterTarget;
    std::vector<std::wstring> byName;
    for (int i = 1; i < argc; ++i) {
        const std::wstring option = argv[i];
        if (option == L"--later" && i + 2 < argc) {
            laterSource = argv[++i];
            laterTarget = argv[++i];
        } else if (option == L"--by-name" && i + 1 < argc) {
            byName.emplace_back(argv[++i]);
        } else {
            Print("usage: runtime_search_driver [--later SOURCE TARGET] [--by-name FILE]...");
            return 2;
        }
    }

    const std::wstring modulePath = OwnFolder() + Widen(GAMEINPUT_MODULE_FILE);
    const HMODULE module = LoadLibraryW(modulePath.c_str());
    const FARPROC entry = module == nullptr ? nullptr : GetProcAddress(module, "WrapperExtInit");
    if (entry == nullptr) {
        Print("cannot load " + Narrow(modulePath) + ": error " + std::to_string(GetLastError()));
        return 1;
    }
    RecordingHost host;
    IExtension* extension = reinterpret_cast<WrapperExtInitFunction>(reinterpret_cast<void*>(entry))(&host);
    host.Clear();

    extension->HandlePageMessage("init", 0, nullptr, 1.0);
    if (!laterSource.empty()) {
        if (!CopyFileW(laterSource.c_str(), laterTarget.c_str(), FALSE)) {
            Print("copy to " + Narrow(laterTarget) + " failed with error " + std::to_string(GetLastError()));
        }
        extension->HandlePageMessage("init", 0, nullptr, 2.0);
    }
    extension->Shutdown();

    for (const std::string& line : host.Described()) Print(line);
    for (const std::string& line : LoadedRuntimes()) Print(line);
    for (const std::wstring& file : byName) Print("by name " + Narrow(file) + ": " + LoadByName(file));
    return 0;
}
