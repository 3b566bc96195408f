// Which GameInput runtime the module loads, for layouts of stand-in runtimes
// in the places where GameInput is installed and where a planted DLL might
// wait. Each layout runs in a fresh driver process (a loaded runtime stays
// for the life of the process), whose current directory and first PATH
// folder are the planting folders.
//
// The layouts delete and plant GameInput in the system folder and under
// HKEY_LOCAL_MACHINE: run on a real Windows machine by an administrator, that
// would remove the installed runtime. They run only where Wine shows itself,
// in a throwaway prefix, and skip everywhere else.
#include "wide_text.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The stand-ins in runtimes/, named after their file versions. A comparison
// of only the high part, of the low part first, or of the text, picks the
// wrong one of the first three; one that leaves out the major or the build
// number, of 2.0.0.0 or 1.10.1.0 against the others; one whose parts overlap
// (minor and build), of 1.2.3.4 and 1.3.0.0.
constexpr const wchar_t* kV1_2_3_4 = L"runtime-1.2.3.4.dll";
constexpr const wchar_t* kV1_3 = L"runtime-1.3.0.0.dll";
constexpr const wchar_t* kV1_10 = L"runtime-1.10.0.0.dll";
constexpr const wchar_t* kV1_10_0_5 = L"runtime-1.10.0.5.dll";
constexpr const wchar_t* kV1_10_1_0 = L"runtime-1.10.1.0.dll";
constexpr const wchar_t* kV2 = L"runtime-2.0.0.0.dll";
constexpr const wchar_t* kV9WithoutEntry = L"runtime-9.0.0.0-without-entry.dll";
constexpr const wchar_t* kUnversioned = L"runtime-unversioned.dll";
constexpr const wchar_t* kNotADll = L"not-a-dll.dll";
// A stand-in that imports runtime-helper.dll; the decoy of that DLL makes its
// GameInputInitialize fail.
constexpr const wchar_t* kWithHelper = L"runtime-1.2.3.4-with-helper.dll";
constexpr const wchar_t* kHelper = L"runtime-helper.dll";
constexpr const wchar_t* kHelperDecoy = L"runtime-helper-decoy.dll";

constexpr const wchar_t* kRedist = L"GameInputRedist.dll";
constexpr const wchar_t* kSystemsOwn = L"GameInput.dll";

constexpr const wchar_t* kGameInputKey = L"SOFTWARE\\Microsoft\\GameInput";

// Redist is the folder the 64-bit registry view names, Redist32 the one the
// 32-bit view names (where GameInput's installer writes). LongRedist's path
// is 200 characters long, BeyondMaxPath's beyond MAX_PATH.
enum class Place { App, Redist, Redist32, System, CurrentDir, PathDir, LongRedist, BeyondMaxPath };

struct Placed {
    Place place;
    const wchar_t* file;
    const wchar_t* standIn;
};

// How the registry names the RedistDir folder: as a plain string, through an
// environment string that the driver inherits, relative, relative to the
// current directory of a drive ("Z:."), rooted on the current drive without
// naming one ("\folder"), or not at all.
enum class RedistDir { Folder, Expandable, Relative, DriveRelative, Rooted, Absent };

constexpr const wchar_t* kFolderVariable = L"GAMEINPUT_TEST_FOLDER";

struct Layout {
    const char* name;
    std::vector<Placed> placed;
    Lines expected;  // the driver's output, folders written as <app>, <redist>, <system>, <cwd>, <path>
    RedistDir redistDir = RedistDir::Folder;
    std::optional<Placed> later = std::nullopt;  // copied in between a first and a second "init"
    std::vector<const wchar_t*> byName = {};
    Place redistFolder = Place::Redist;  // the folder a RedistDir::Folder value of the 64-bit view names
    RedistDir redistDir32 = RedistDir::Absent;  // the value in the 32-bit view, naming Place::Redist32
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

Lines Succeeds(int asyncId) {
    return {"HostLog(0, \"[GameInput] Successfully initialized GameInput\")",
            "SendPageMessage(\"\", 1, [isOk:Boolean=1], " + std::to_string(asyncId) + ")"};
}

Lines Fails(const char* code, int asyncId) {
    return {"HostLog(2, \"[GameInput] Failed to initialize GameInput (" + std::string(code) + ")\")",
            "SendPageMessage(\"\", 1, [isOk:Boolean=0], " + std::to_string(asyncId) + ")"};
}

constexpr const char* kModuleNotFound = "-2147024770";     // 0x8007007E
constexpr const char* kProcedureNotFound = "-2147024769";  // 0x8007007F
constexpr const char* kBadImage = "-2147024703";           // 0x800700C1, as Wine's loader answers

Lines Then(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

const Layout kLayouts[] = {
    {.name = "NewestInTheSystemFolder",
     .placed = {{Place::App, kRedist, kV1_2_3_4}, {Place::Redist, kRedist, kV1_10},
                {Place::System, kRedist, kV1_10_0_5}},
     .expected = Then(Succeeds(1), {"runtime <system>\\GameInputRedist.dll"})},
    {.name = "NewestBesideTheApplication",
     .placed = {{Place::App, kRedist, kV1_10_0_5}, {Place::Redist, kRedist, kV1_10},
                {Place::System, kSystemsOwn, kV1_2_3_4}},
     .expected = Then(Succeeds(1), {"runtime <app>\\GameInputRedist.dll"})},
    {.name = "NewestInRedistDirOverAnUnversionedOne",
     .placed = {{Place::App, kRedist, kUnversioned}, {Place::Redist, kRedist, kV1_10},
                {Place::System, kRedist, kV1_2_3_4}},
     .expected = Then(Succeeds(1), {"runtime <redist>\\GameInputRedist.dll"})},
    {.name = "RedistDirWithAnEnvironmentString",
     .placed = {{Place::App, kRedist, kV1_2_3_4}, {Place::Redist, kRedist, kV1_10}},
     .expected = Then(Succeeds(1), {"runtime <redist>\\GameInputRedist.dll"}),
     .redistDir = RedistDir::Expandable},
    {.name = "TheSystemsOwnWhenNewest",
     .placed = {{Place::App, kRedist, kV1_2_3_4}, {Place::System, kSystemsOwn, kV1_10}},
     .expected = Then(Succeeds(1), {"runtime <system>\\GameInput.dll"})},
    {.name = "NewerOnesWithoutTheEntryArePassedOverAndUnloaded",
     .placed = {{Place::App, kRedist, kV1_2_3_4}, {Place::Redist, kRedist, kV9WithoutEntry},
                {Place::System, kSystemsOwn, kV9WithoutEntry}},
     .expected = Then(Succeeds(1), {"runtime <app>\\GameInputRedist.dll"})},
    {.name = "OnlyOneWithoutTheEntry",
     .placed = {{Place::System, kSystemsOwn, kV9WithoutEntry}},
     .expected = Fails(kProcedureNotFound, 1)},
    {.name = "NoneAnywhere", .placed = {}, .expected = Fails(kModuleNotFound, 1), .redistDir = RedistDir::Absent},
    {.name = "PlantedInTheCurrentDirectory",
     .placed = {{Place::CurrentDir, kRedist, kV1_10_0_5}, {Place::CurrentDir, kSystemsOwn, kV1_10_0_5}},
     .expected = Then(Fails(kModuleNotFound, 1), {"by name GameInputRedist.dll: <cwd>\\GameInputRedist.dll",
                                                   "by name GameInput.dll: <cwd>\\GameInput.dll"}),
     .byName = {kRedist, kSystemsOwn}},
    {.name = "PlantedOnPath",
     .placed = {{Place::PathDir, kRedist, kV1_10_0_5}, {Place::PathDir, kSystemsOwn, kV1_10_0_5}},
     .expected = Then(Fails(kModuleNotFound, 1), {"by name GameInputRedist.dll: <path>\\GameInputRedist.dll",
                                                   "by name GameInput.dll: <path>\\GameInput.dll"}),
     .byName = {kRedist, kSystemsOwn}},
    {.name = "RelativeRedistDirNamesNothing",
     .placed = {{Place::CurrentDir, kRedist, kV1_10_0_5}},
     .expected = Fails(kModuleNotFound, 1),
     .redistDir = RedistDir::Relative},
    {.name = "DriveRelativeRedistDirNamesNothing",
     .placed = {{Place::CurrentDir, kRedist, kV1_10_0_5}},
     .expected = Fails(kModuleNotFound, 1),
     .redistDir = RedistDir::DriveRelative},
    {.name = "RootedRedistDirNamesNothing",
     .placed = {{Place::CurrentDir, kRedist, kV1_10_0_5}},
     .expected = Fails(kModuleNotFound, 1),
     .redistDir = RedistDir::Rooted},
    {.name = "RedistDirOf200Characters",
     .placed = {{Place::App, kRedist, kV1_2_3_4}, {Place::LongRedist, kRedist, kV1_10}},
     .expected = Then(Succeeds(1), {"runtime <long>\\GameInputRedist.dll"}),
     .redistFolder = Place::LongRedist},
    {.name = "RedistDirBeyondMaxPath",
     .placed = {{Place::App, kRedist, kV1_2_3_4}, {Place::BeyondMaxPath, kRedist, kV1_10}},
     .expected = Then(Succeeds(1), {"runtime <longer>\\GameInputRedist.dll"}),
     .redistFolder = Place::BeyondMaxPath},
    {.name = "ANewerMajorBeatsAHigherMinor",
     .placed = {{Place::App, kRedist, kV1_10}, {Place::Redist, kRedist, kV2}},
     .expected = Then(Succeeds(1), {"runtime <redist>\\GameInputRedist.dll"})},
    {.name = "ANewerBuildBeatsAHigherRevision",
     .placed = {{Place::App, kRedist, kV1_10_0_5}, {Place::System, kSystemsOwn, kV1_10_1_0}},
     .expected = Then(Succeeds(1), {"runtime <system>\\GameInput.dll"})},
    {.name = "AHigherMinorBeatsAHigherBuild",
     .placed = {{Place::App, kRedist, kV1_2_3_4}, {Place::Redist, kRedist, kV1_3}},
     .expected = Then(Succeeds(1), {"runtime <redist>\\GameInputRedist.dll"})},
    {.name = "EqualVersionsGoToTheEarlierPlace",
     .placed = {{Place::Redist, kRedist, kV1_10}, {Place::System, kRedist, kV1_10},
                {Place::System, kSystemsOwn, kV1_10}},
     .expected = Then(Succeeds(1), {"runtime <redist>\\GameInputRedist.dll"})},
    {.name = "TheRuntimesOwnImportsComeFromItsFolder",
     .placed = {{Place::Redist, kRedist, kWithHelper}, {Place::Redist, kHelper, kHelper},
                {Place::CurrentDir, kHelper, kHelperDecoy}, {Place::PathDir, kHelper, kHelperDecoy}},
     .expected = Then(Succeeds(1), {"runtime <redist>\\GameInputRedist.dll", "helper <redist>\\runtime-helper.dll"})},
    {.name = "NotADllWhereTheRuntimeIsExpected",
     .placed = {{Place::App, kRedist, kNotADll}},
     .expected = Fails(kBadImage, 1)},
    {.name = "FoundAtTheNextInitAfterAFailure",
     .placed = {},
     .expected = Then(Then(Fails(kModuleNotFound, 1), Succeeds(2)), {"runtime <app>\\GameInputRedist.dll"}),
     .later = Placed{Place::App, kRedist, kV1_2_3_4}},
    {.name = "KeptOnceLoaded",
     .placed = {{Place::App, kRedist, kV1_2_3_4}},
     .expected = Then(Then(Succeeds(1), Succeeds(2)), {"runtime <app>\\GameInputRedist.dll"}),
     .later = Placed{Place::System, kRedist, kV1_10_0_5}},
    {.name = "RedistDirOnlyInThe32BitView",
     .placed = {{Place::App, kRedist, kV1_2_3_4}, {Place::Redist32, kRedist, kV1_10}},
     .expected = Then(Succeeds(1), {"runtime <redist32>\\GameInputRedist.dll"}),
     .redistDir = RedistDir::Absent,
     .redistDir32 = RedistDir::Folder},
    {.name = "RedistDirOnlyInThe64BitView",
     .placed = {{Place::App, kRedist, kV1_2_3_4}, {Place::Redist, kRedist, kV1_10}},
     .expected = Then(Succeeds(1), {"runtime <redist>\\GameInputRedist.dll"}),
     .redistDir = RedistDir::Folder,
     .redistDir32 = RedistDir::Absent},
    {.name = "RedistDirInBothViewsTheNewestWins",
     .placed = {{Place::Redist32, kRedist, kV1_10}, {Place::Redist, kRedist, kV1_10_0_5}},
     .expected = Then(Succeeds(1), {"runtime <redist>\\GameInputRedist.dll"}),
     .redistDir32 = RedistDir::Folder},
    {.name = "RedistDirInBothViewsEqualVersionsThe32BitOne",
     .placed = {{Place::Redist, kRedist, kV1_10}, {Place::Redist32, kRedist, kV1_10}},
     .expected = Then(Succeeds(1), {"runtime <redist32>\\GameInputRedist.dll"}),
     .redistDir32 = RedistDir::Expandable},
};

// The folder `under` with as many characters appended as make `length`
// (without the trailing backslash), in components that each fit a file name.
std::wstring FolderOfLength(const std::wstring& under, std::size_t length) {
    std::wstring folder = under;
    while (folder.size() < length) {
        const std::size_t component = std::min<std::size_t>(length - folder.size(), 120);
        folder.append(component, L'x');
        if (folder.size() < length) folder.back() = L'\\';
    }
    return folder + L"\\";
}

std::wstring SystemFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    folder.resize(GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size())));
    return folder + L"\\";
}

// Every folder with a trailing backslash.
std::wstring FolderOf(Place place) {
    switch (place) {
    case Place::App: return OwnFolder() + L"app\\";
    case Place::Redist: return OwnFolder() + L"redist\\";
    case Place::Redist32: return OwnFolder() + L"redist32\\";
    case Place::System: return SystemFolder();
    case Place::CurrentDir: return OwnFolder() + L"cwd\\";
    case Place::PathDir: return OwnFolder() + L"path\\";
    case Place::LongRedist: return FolderOfLength(OwnFolder() + L"long-", 200);
    case Place::BeyondMaxPath: return FolderOfLength(OwnFolder() + L"longer-", MAX_PATH + 40);
    }
    return {};
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The folders in a line of the driver's output, written as their names.
std::string WithFolderNames(std::string line) {
    const std::pair<Place, const char*> names[] = {
        {Place::App, "<app>\\"},          {Place::Redist, "<redist>\\"},  {Place::Redist32, "<redist32>\\"},
        {Place::System, "<system>\\"},    {Place::CurrentDir, "<cwd>\\"}, {Place::PathDir, "<path>\\"},
        {Place::LongRedist, "<long>\\"}, {Place::BeyondMaxPath, "<longer>\\"}};
    for (const auto& [place, name] : names) {
        const std::string folder = Lower(Narrow(FolderOf(place)));
        for (auto at = Lower(line).find(folder); at != std::string::npos; at = Lower(line).find(folder)) {
            line.replace(at, folder.size(), name);
        }
    }
    return line;
}

// The command-line flag that makes the Wine check fail, so that a test can
// show what the layouts do on a real machine.
constexpr const wchar_t* kAssumeNotWine = L"--assume-not-wine";

bool AssumedNotWine() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    bool assumed = false;
    for (int at = 1; arguments != nullptr && at < count; ++at) {
        assumed = assumed || std::wcscmp(arguments[at], kAssumeNotWine) == 0;
    }
    LocalFree(arguments);
    return assumed;
}

// Only Wine's ntdll exports wine_get_version.
bool RunsUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return !AssumedNotWine() && ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

constexpr const char* kNotWine =
    "not running under Wine: this test deletes and plants GameInput in the system folder and under "
    "HKEY_LOCAL_MACHINE, which on a real machine would remove the installed runtime";

struct ProgramRun {
    std::string output;  // standard output and errors together
    DWORD exitCode = 1;
};

ProgramRun RunProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return {"CreatePipe failed"};
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        folder.c_str(), &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return {"CreateProcessW failed with error " + std::to_string(GetLastError())};
    }
    ProgramRun run;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) run.output.append(buffer, got);
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return run;
}

// RedistDir in one registry view (KEY_WOW64_32KEY, KEY_WOW64_64KEY, or 0 for
// a plain read); none when absent.
std::optional<std::wstring> ReadRedistDir(REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameInputKey, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring value(32768, L'\0');
    auto size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    const LSTATUS status = RegGetValueW(key, nullptr, L"RedistDir", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ |
                                        RRF_NOEXPAND, nullptr, value.data(), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    value.resize(std::wcslen(value.c_str()));
    return value;
}

::testing::AssertionResult WriteRedistDir(REGSAM view, DWORD type, const std::wstring& folder) {
    HKEY key = nullptr;
    const LSTATUS created = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kGameInputKey, 0, nullptr, 0, KEY_SET_VALUE | view,
                                            nullptr, &key, nullptr);
    if (created != ERROR_SUCCESS) return ::testing::AssertionFailure() << "RegCreateKeyExW: error " << created;
    const auto size = static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t));
    const LSTATUS set = RegSetValueExW(key, L"RedistDir", 0, type, reinterpret_cast<const BYTE*>(folder.c_str()), size);
    RegCloseKey(key);
    if (set != ERROR_SUCCESS) {
        return ::testing::AssertionFailure() << "RegSetValueExW of " << Narrow(folder) << ": error " << set;
    }
    return ::testing::AssertionSuccess();
}

constexpr REGSAM kViews[] = {KEY_WOW64_32KEY, KEY_WOW64_64KEY};

void DeleteGameInputKeys() {
    for (REGSAM view : kViews) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kGameInputKey, view, 0);
}

class RuntimeSearchTest : public ::testing::TestWithParam<Layout> {
protected:
    static void SetUpTestSuite() {
        underWine_ = RunsUnderWine();
        if (!underWine_) return;  // nothing outside our own folders is touched
        for (Place place : {Place::Redist, Place::Redist32, Place::CurrentDir, Place::PathDir, Place::LongRedist,
                            Place::BeyondMaxPath}) {
            const std::wstring folder = FolderOf(place);
            // Each level in turn: the long ones are made of several.
            for (auto at = OwnFolder().size(); at != std::wstring::npos; at = folder.find(L'\\', at + 1)) {
                CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
            }
        }
        // Whatever a run that was cut short left behind.
        for (Place place : {Place::App, Place::Redist, Place::Redist32, Place::System, Place::CurrentDir,
                            Place::PathDir, Place::LongRedist, Place::BeyondMaxPath}) {
            for (const wchar_t* file : {kRedist, kSystemsOwn, kHelper}) DeleteFileW((FolderOf(place) + file).c_str());
        }
        DeleteGameInputKeys();
        // The driver inherits both.
        SetEnvironmentVariableW(kFolderVariable, OwnFolder().c_str());
        std::wstring path(32768, L'\0');
        path.resize(GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size())));
        const std::wstring planted = FolderOf(Place::PathDir);
        SetEnvironmentVariableW(L"PATH", (planted.substr(0, planted.size() - 1) + L";" + path).c_str());
    }

    void SetUp() override {
        if (!underWine_) GTEST_SKIP() << kNotWine;
    }

    void TearDown() override {
        if (!underWine_) return;
        for (const std::wstring& file : placed_) {
            EXPECT_TRUE(DeleteFileW(file.c_str())) << Narrow(file) << ": error " << GetLastError();
        }
        DeleteGameInputKeys();
    }

    // The value of one registry view, naming the folder `named`.
    static ::testing::AssertionResult SetRedistDir(RedistDir value, REGSAM view, Place named) {
        if (value == RedistDir::Absent) return ::testing::AssertionSuccess();
        std::wstring folder = FolderOf(named);
        folder.pop_back();  // as an installer writes it
        if (value == RedistDir::Expandable) {
            folder = L"%" + std::wstring(kFolderVariable) + L"%" + folder.substr(OwnFolder().size());
        }
        if (value == RedistDir::Relative) folder = L".";
        if (value == RedistDir::DriveRelative) folder = FolderOf(Place::CurrentDir).substr(0, 2) + L".";
        if (value == RedistDir::Rooted) {
            folder = FolderOf(Place::CurrentDir).substr(2);  // the current folder without its drive: \...\cwd
            folder.pop_back();
        }
        return WriteRedistDir(view, value == RedistDir::Expandable ? REG_EXPAND_SZ : REG_SZ, folder);
    }

    static std::wstring StandIn(const Placed& placed) { return OwnFolder() + L"runtimes\\" + placed.standIn; }
    std::wstring Target(const Placed& placed) {
        placed_.push_back(FolderOf(placed.place) + placed.file);
        return placed_.back();
    }

    ::testing::AssertionResult Put(const Placed& placed) {
        const std::wstring target = Target(placed);
        if (!CopyFileW(StandIn(placed).c_str(), target.c_str(), TRUE)) {
            return ::testing::AssertionFailure() << "copying to " << Narrow(target) << ": error " << GetLastError();
        }
        return ::testing::AssertionSuccess();
    }

    // Runs the driver beside the module and returns its output lines.
    static Lines RunDriver(const std::wstring& arguments) {
        const ProgramRun run = RunProgram(FolderOf(Place::App) + L"runtime_search_driver.exe", arguments,
                                          FolderOf(Place::CurrentDir));
        Lines lines;
        for (std::size_t start = 0; start < run.output.size();) {
            std::size_t end = run.output.find('\n', start);
            if (end == std::string::npos) end = run.output.size();
            std::string line = run.output.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(WithFolderNames(line));
            start = end + 1;
        }
        if (run.exitCode != 0) lines.push_back("exit code " + std::to_string(run.exitCode));
        return lines;
    }

private:
    static inline bool underWine_ = false;
    std::vector<std::wstring> placed_;  // removed after each layout
};

TEST_P(RuntimeSearchTest, LoadsTheNewestRuntimeThatHasTheEntry) {
    const Layout& layout = GetParam();
    ASSERT_TRUE(SetRedistDir(layout.redistDir, KEY_WOW64_64KEY, layout.redistFolder));
    ASSERT_TRUE(SetRedistDir(layout.redistDir32, KEY_WOW64_32KEY, Place::Redist32));
    if (layout.redistDir == RedistDir::Absent && layout.redistDir32 != RedistDir::Absent) {
        // Else the row could not tell the views apart.
        ASSERT_EQ(ReadRedistDir(0), std::nullopt) << "a plain read sees the 32-bit view's value";
    }
    for (const Placed& placed : layout.placed) ASSERT_TRUE(Put(placed));
    std::wstring arguments;
    if (layout.later) {
        arguments += L"--later \"" + StandIn(*layout.later) + L"\" \"" + Target(*layout.later) + L"\"";
    }
    for (const wchar_t* file : layout.byName) arguments += std::wstring(L" --by-name ") + file;
    EXPECT_EQ(RunDriver(arguments), layout.expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RuntimeSearchTest, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// What the layouts would change outside their own folders: the system
// folder's files and GameInput's registry value in both views.
struct OutsideState {
    std::vector<std::string> systemFiles;  // "name size" of every file
    std::vector<std::string> sentinels;    // the contents of the files the layouts replace
    std::vector<std::optional<std::wstring>> redistDirs;
};

std::string FileText(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "missing";
    std::string text(4096, '\0');
    DWORD got = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(file);
    text.resize(got);
    return text;
}

OutsideState Outside() {
    OutsideState state;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((FolderOf(Place::System) + L"*").c_str(), &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
        const std::uint64_t size = (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
        state.systemFiles.push_back(Narrow(found.cFileName) + " " + std::to_string(size));
    }
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    std::sort(state.systemFiles.begin(), state.systemFiles.end());
    for (const wchar_t* file : {kRedist, kSystemsOwn}) state.sentinels.push_back(FileText(FolderOf(Place::System) + file));
    for (REGSAM view : kViews) state.redistDirs.push_back(ReadRedistDir(view));
    return state;
}

// With the Wine check made to fail, the layouts skip, saying why, and leave a
// runtime in the system folder and both registry values as they were.
TEST(RuntimeSearchGuard, WithoutWineChangesNothingOutsideItsFoldersAndSkips) {
    if (!RunsUnderWine()) GTEST_SKIP() << kNotWine;  // it plants in the system folder itself
    const std::pair<const wchar_t*, const char*> sentinels[] = {{kRedist, "installed redistributable"},
                                                                {kSystemsOwn, "the system's own"}};
    for (const auto& [file, text] : sentinels) {
        const HANDLE handle = CreateFileW((FolderOf(Place::System) + file).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(handle, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
        CloseHandle(handle);
    }
    ASSERT_TRUE(WriteRedistDir(KEY_WOW64_32KEY, REG_SZ, L"C:\\Program Files (x86)\\GameInput\\redist"));
    ASSERT_TRUE(WriteRedistDir(KEY_WOW64_64KEY, REG_SZ, L"C:\\GameInput by hand"));
    const OutsideState before = Outside();
    ASSERT_EQ(before.sentinels, (std::vector<std::string>{"installed redistributable", "the system's own"}));

    const ProgramRun run = RunProgram(OwnFolder() + L"gameinput_windows_tests.exe",
                                      L"--gtest_filter=Layouts/* " + std::wstring(kAssumeNotWine), OwnFolder());
    const OutsideState after = Outside();
    for (const auto& [file, text] : sentinels) DeleteFileW((FolderOf(Place::System) + file).c_str());
    DeleteGameInputKeys();

    std::string output = run.output;
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    EXPECT_EQ(run.exitCode, 0u) << output;
    const std::string skipped = "[  SKIPPED ] " + std::to_string(std::size(kLayouts)) + " tests, listed below:";
    EXPECT_NE(output.find(skipped), std::string::npos) << output;
    EXPECT_NE(output.find("Skipped\n" + std::string(kNotWine) + "\n"), std::string::npos) << output;
    EXPECT_EQ(after.systemFiles, before.systemFiles);
    EXPECT_EQ(after.sentinels, before.sentinels);
    EXPECT_EQ(after.redistDirs, before.redistDirs);
}

}  // namespace
