// The module DLL's version resource, which Windows shows in the file's
// properties and installers compare: it carries the project's version.
#include "wide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads the resource block out of the DLL in the app folder beside the test program, then checks
// its fixed numeric header, its translation entry and its named strings in turn. ASSERT guards the
// steps whose results later lines dereference, while EXPECT lets the remaining values be compared
// after a mismatch.
TEST(VersionResourceTest, CarriesTheProjectsVersionAndNames) {
    const std::wstring module = OwnFolder() + L"app\\zarvel-gameinput.dll";
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(module.c_str(), &ignored);
    ASSERT_NE(size, 0u) << "no version resource in " << Narrow(module) << ": error " << GetLastError();
    std::vector<unsigned char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(module.c_str(), 0, size, data.data()));

    // VerQueryValueW hands back pointers into data rather than copies, so data must stay alive and
    // unresized while they are read.
    void* block = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &block, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*>(block);
    // Each DWORD packs two 16-bit parts: version 1.2.3 gives high 0x00010002 and low 0x00030000,
    // the fourth part being zero.
    const DWORD high = (GAMEINPUT_VERSION_MAJOR << 16) | GAMEINPUT_VERSION_MINOR;
    const DWORD low = GAMEINPUT_VERSION_PATCH << 16;
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed.dwFileVersionMS, high);
    EXPECT_EQ(fixed.dwFileVersionLS, low);
    EXPECT_EQ(fixed.dwProductVersionMS, high);
    EXPECT_EQ(fixed.dwProductVersionLS, low);
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_DLL));

    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &block, &length));
    ASSERT_EQ(length, 4u);
    const auto* translation = static_cast<const WORD*>(block);
    EXPECT_EQ(translation[0], 0x0409) << "U.S. English";
    EXPECT_EQ(translation[1], 1200) << "UTF-16";

    const std::pair<const wchar_t*, std::string> strings[] = {
        {L"ProductName", "zarvel-gameinput"},
        {L"FileDescription", "Gamepad extension module"},
        {L"OriginalFilename", "zarvel-gameinput.dll"},
        {L"FileVersion", GAMEINPUT_VERSION},
        {L"ProductVersion", GAMEINPUT_VERSION},
    };
    for (const auto& [name, expected] : strings) {
        // The table key is the translation pair in hex: language 0409, then code page 04b0, which
        // is 1200. Changing either value in the resource means changing this path too.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
        wchar_t* text = nullptr;
        ASSERT_TRUE(VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
            << Narrow(name) << " is missing";
        EXPECT_EQ(Narrow(text), expected) << Narrow(name);
    }
}

}  // namespace
