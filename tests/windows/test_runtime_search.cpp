// Which GameInput runtime the module loads, for layouts of stand-in runtimes
// in the places where GameInput is installed and where a planted DLL might
// wait. Each layout runs in a fresh driver process (a loaded runtime stays
// for the life of the process), whose current directory and first PATH
// folder are the planting folders.
#include "wide_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// LongRedist's path is 200 characters long, BeyondMaxPath's beyond MAX_PATH.
enum class Place { App, Redist, System, CurrentDir, PathDir, LongRedist, BeyondMaxPath };

struct Placed {
    Place place;
    const wchar_t* file;
    const wchar_t* standIn;
};

// How the registry names the RedistDir folder: as a plain string, through an
// environment string that the driver inherits, relative, relative to the
// current directory of a drive ("Z:."), or not at all.
enum class RedistDir { Folder, Expandable, Relative, DriveRelative, Absent };

constexpr const wchar_t* kFolderVariable = L"GAMEINPUT_TEST_FOLDER";

struct Layout {
    const char* name;
    std::vector<Placed> placed;
    Lines expected;  // the driver's output, folders written as <app>, <redist>, <system>, <cwd>, <path>
    RedistDir redistDir = RedistDir::Folder;
    std::optional<Placed> later = std::nullopt;  // copied in between a first and a second "init"
    std::vector<const wchar_t*> byName = {};
    Place redistFolder = Place::Redist;  // the folder a RedistDir::Folder value names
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
    const std::pair<Place, const char*> names[] = {{Place::App, "<app>\\"},        {Place::Redist, "<redist>\\"},
                                                   {Place::System, "<system>\\"},  {Place::CurrentDir, "<cwd>\\"},
                                                   {Place::PathDir, "<path>\\"},   {Place::LongRedist, "<long>\\"},
                                                   {Place::BeyondMaxPath, "<longer>\\"}};
    for (const auto& [place, name] : names) {
        const std::string folder = Lower(Narrow(FolderOf(place)));
        for (auto at = Lower(line).find(folder); at != std::string::npos; at = Lower(line).find(folder)) {
            line.replace(at, folder.size(), name);
        }
    }
    return line;
}

class RuntimeSearchTest : public ::testing::TestWithParam<Layout> {
protected:
    static void SetUpTestSuite() {
        for (Place place : {Place::Redist, Place::CurrentDir, Place::PathDir, Place::LongRedist, Place::BeyondMaxPath}) {
            const std::wstring folder = FolderOf(place);
            // Each level in turn: the long ones are made of several.
            for (auto at = OwnFolder().size(); at != std::wstring::npos; at = folder.find(L'\\', at + 1)) {
                CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
            }
        }
        // Whatever a run that was cut short left behind.
        for (Place place : {Place::App, Place::Redist, Place::System, Place::CurrentDir, Place::PathDir,
                            Place::LongRedist, Place::BeyondMaxPath}) {
            for (const wchar_t* file : {kRedist, kSystemsOwn, kHelper}) DeleteFileW((FolderOf(place) + file).c_str());
        }
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kGameInputKey);
        // The driver inherits both.
        SetEnvironmentVariableW(kFolderVariable, OwnFolder().c_str());
        std::wstring path(32768, L'\0');
        path.resize(GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size())));
        const std::wstring planted = FolderOf(Place::PathDir);
        SetEnvironmentVariableW(L"PATH", (planted.substr(0, planted.size() - 1) + L";" + path).c_str());
    }

    void TearDown() override {
        for (const std::wstring& file : placed_) {
            EXPECT_TRUE(DeleteFileW(file.c_str())) << Narrow(file) << ": error " << GetLastError();
        }
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kGameInputKey);
    }

    void SetRedistDir(RedistDir value, Place named) {
        if (value == RedistDir::Absent) return;
        std::wstring folder = FolderOf(named);
        folder.pop_back();  // as an installer writes it
        if (value == RedistDir::Expandable) folder = L"%" + std::wstring(kFolderVariable) + L"%redist";
        if (value == RedistDir::Relative) folder = L".";
        if (value == RedistDir::DriveRelative) folder = FolderOf(Place::CurrentDir).substr(0, 2) + L".";
        const DWORD type = value == RedistDir::Expandable ? REG_EXPAND_SZ : REG_SZ;
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kGameInputKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        const auto size = static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t));
        EXPECT_EQ(RegSetValueExW(key, L"RedistDir", 0, type, reinterpret_cast<const BYTE*>(folder.c_str()), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    static std::wstring StandIn(const Placed& placed) { return OwnFolder() + L"runtimes\\" + placed.standIn; }
    std::wstring Target(const Placed& placed) {
        placed_.push_back(FolderOf(placed.place) + placed.file);
        return placed_.back();
    }

    void Put(const Placed& placed) {
        const std::wstring target = Target(placed);
        ASSERT_TRUE(CopyFileW(StandIn(placed).c_str(), target.c_str(), TRUE))
            << Narrow(target) << ": error " << GetLastError();
    }

    // Runs the driver beside the module and returns its output lines.
    static Lines RunDriver(const std::wstring& arguments) {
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
        const std::wstring driver = FolderOf(Place::App) + L"runtime_search_driver.exe";
        std::wstring commandLine = L"\"" + driver + L"\" " + arguments;
        PROCESS_INFORMATION process{};
        const BOOL started = CreateProcessW(driver.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                            FolderOf(Place::CurrentDir).c_str(), &startup, &process);
        CloseHandle(writeEnd);
        if (!started) {
            CloseHandle(readEnd);
            return {"CreateProcessW failed with error " + std::to_string(GetLastError())};
        }
        std::string output;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
        CloseHandle(readEnd);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD exitCode = 1;
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);

        Lines lines;
        for (std::size_t start = 0; start < output.size();) {
            std::size_t end = output.find('\n', start);
            if (end == std::string::npos) end = output.size();
            std::string line = output.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(WithFolderNames(line));
            start = end + 1;
        }
        if (exitCode != 0) lines.push_back("exit code " + std::to_string(exitCode));
        return lines;
    }

private:
    std::vector<std::wstring> placed_;  // removed after each layout
};

TEST_P(RuntimeSearchTest, LoadsTheNewestRuntimeThatHasTheEntry) {
    const Layout& layout = GetParam();
    SetRedistDir(layout.redistDir, layout.redistFolder);
    for (const Placed& placed : layout.placed) Put(placed);
    std::wstring arguments;
    if (layout.later) {
        arguments += L"--later \"" + StandIn(*layout.later) + L"\" \"" + Target(*layout.later) + L"\"";
    }
    for (const wchar_t* file : layout.byName) arguments += std::wstring(L" --by-name ") + file;
    EXPECT_EQ(RunDriver(arguments), layout.expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RuntimeSearchTest, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

}  // namespace
