// A fresh extension on a fresh recording host, with the GameInput stand-in
// reset, for each test; plus the few steps every test needs.
#pragma once

#include "debug_capture.h"
#include "standin/driven_clock.h"
#include "expected_texts.h"
#include "standin/fake_gameinput_control.h"
#include "module_loader.h"
#include "recording_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline std::vector<std::string> FakeCalls(const FakeGameInputControl& fake) {
    std::vector<std::string> calls;
    for (std::size_t i = 0; i < fake.CallCount(); ++i) calls.emplace_back(fake.Call(i));
    return calls;
}

inline std::vector<std::string> FakeFaults(const FakeGameInputControl& fake) {
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < fake.FaultCount(); ++i) faults.emplace_back(fake.Fault(i));
    return faults;
}

// A device id whose 32 bytes are all `fill`, so the id text is that byte 32 times.
inline void FillId(std::uint8_t (&id)[32], std::uint8_t fill) { std::memset(id, fill, sizeof id); }

// Positional parameters of an incoming message.
inline MessageParam NumberParam(double value) { return {MessageParamType::Number, 0, value, nullptr}; }
inline MessageParam StringParam(const char* text) { return {MessageParamType::String, 0, 0.0, text}; }
inline MessageParam BooleanParam(bool value) { return {MessageParamType::Boolean, 0, value ? 1.0 : 0.0, nullptr}; }
using Params = std::vector<MessageParam>;

// An "init"'s parameters with a name, as a case of a parameterised test.
struct InitCase {
    const char* name;
    Params params;
};
inline void PrintTo(const InitCase& c, std::ostream* out) { *out << c.name; }

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake = GetFakeGameInputControl();
        fake->Reset();
        fake->SetClock(DrivenClockMicroseconds);  // readings are timestamped on the module's clock
        SetDrivenClock(0);
        debug_capture::Install();
        debug_capture::Clear();
        ASSERT_TRUE(LoadExtension(host, extension));
    }

    void TearDown() override { EXPECT_EQ(FakeFaults(*fake), std::vector<std::string>{}) << "reference faults"; }

    // The module loaded as a host does, on a recording host of its own whose
    // calls are stamped with the stand-in's call count. Hosts and extensions
    // live on: the module never destroys its object, so the host it points
    // to must outlive the test.
    ::testing::AssertionResult LoadExtension(RecordingHost*& itsHost, IExtension*& loaded) {
        hosts().push_back(std::make_unique<RecordingHost>());
        itsHost = hosts().back().get();
        itsHost->clock = [fake = fake] { return fake->CallCount(); };
        WrapperExtInitFunction entry = nullptr;
        if (const ::testing::AssertionResult found = ModuleEntry(entry); !found) return found;
        loaded = CreateExtension(entry, itsHost);
        if (loaded == nullptr) return ::testing::AssertionFailure() << "WrapperExtInit returned null";
        return ::testing::AssertionSuccess();
    }

    // A gamepad whose id bytes are all `fill`.
    FakeDevice AddPad(const char* label, std::uint8_t fill, const char* name) {
        std::uint8_t id[32];
        FillId(id, fill);
        return fake->AddDevice(label, id, name);
    }

    void Send(const char* id, double asyncId = -1.0) { extension->HandlePageMessage(id, 0, nullptr, asyncId); }
    void Send(const char* id, const Params& params, double asyncId) {
        extension->HandlePageMessage(id, params.size(), params.empty() ? nullptr : params.data(), asyncId);
    }
    // The driven clock, in milliseconds.
    static void At(double milliseconds) { SetDrivenClock(static_cast<std::int64_t>(milliseconds * 1000.0)); }
    void Init(double asyncId = 1.0) { Send("init", asyncId); }
    // "init" with the one parameter that asks for extended reports.
    void InitExtended(double asyncId = 1.0) {
        const MessageParam askExtended{MessageParamType::Boolean, 0, 1.0, nullptr};
        extension->HandlePageMessage("init", 1, &askExtended, asyncId);
    }
    // "init" with the two parameters that ask for frame reports.
    void InitFrames(double asyncId = 1.0) {
        const MessageParam both[] = {BooleanParam(true), BooleanParam(true)};
        extension->HandlePageMessage("init", 2, both, asyncId);
    }
    void Poll() { Send("poll-gamepad-state"); }
    void Clear() {
        host->Clear();
        fake->ClearCalls();
        debug_capture::Clear();
    }

    std::string Held() const { return fake->HeldReferences(); }

    // The position of a call in the stand-in's record; the record's length when absent.
    std::size_t FakeCallAt(const std::string& call) const {
        for (std::size_t i = 0; i < fake->CallCount(); ++i) {
            if (call == fake->Call(i)) return i;
        }
        return fake->CallCount();
    }

    // The host's calls (as Describe gives them) and the stand-in's, in the
    // order they came, leaving out what every poll does: the dispatch, the
    // readings and the report.
    std::vector<std::string> Traffic() const {
        const auto routine = [](const std::string& call) {
            return call.find(".Dispatch(") != std::string::npos ||
                   call.find(".GetCurrentReading(") != std::string::npos || call.starts_with("reading") ||
                   call.starts_with("SendPageMessage(\"input-update\"");
        };
        std::vector<std::string> lines;
        std::size_t fakeAt = 0;
        const auto fakeUpTo = [&](std::size_t end) {
            for (; fakeAt < end && fakeAt < fake->CallCount(); ++fakeAt) {
                if (!routine(fake->Call(fakeAt))) lines.emplace_back(fake->Call(fakeAt));
            }
        };
        for (const HostCall& call : host->calls) {
            fakeUpTo(call.stamp);
            const std::string line = Describe(call);
            if (!routine(line)) lines.push_back(line);
        }
        fakeUpTo(fake->CallCount());
        return lines;
    }

    // The "data" texts of every "input-update" the host received.
    std::vector<std::string> Reports() const {
        std::vector<std::string> reports;
        for (const HostCall& call : host->calls) {
            if (call.kind == HostCall::SendPageMessage && call.text == "input-update" && call.params.size() == 1) {
                reports.push_back(call.params[0].text);
            }
        }
        return reports;
    }
    // The last of them; "(none)" when there is none.
    std::string LastReport() const {
        const std::vector<std::string> reports = Reports();
        return reports.empty() ? "(none)" : reports.back();
    }

    // Whether the stand-in's record has a call with `part` in it.
    bool Called(const std::string& part) const {
        const std::vector<std::string> calls = FakeCalls(*fake);
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.find(part) != std::string::npos; });
    }

    FakeGameInputControl* fake = nullptr;
    RecordingHost* host = nullptr;
    IExtension* extension = nullptr;

private:
    static std::vector<std::unique_ptr<RecordingHost>>& hosts() {
        static auto* all = new std::vector<std::unique_ptr<RecordingHost>>;
        return *all;
    }
};

using Lines = std::vector<std::string>;
