// A fresh extension on a fresh recording host, with the GameInput stand-in
// reset, for each test; plus the few steps every test needs.
#pragma once

#include "debug_capture.h"
#include "expected_texts.h"
#include "fakes/fake_gameinput_control.h"
#include "module_loader.h"
#include "recording_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A test that starts over calls this again: what the stand-in saw in
        // the rounds before must be checked before its reset forgets it.
        if (fake != nullptr) ExpectNoFaults("in the round before starting over");
        fake = GetFakeGameInputControl();
        fake->Reset();
        debug_capture::Install();
        debug_capture::Clear();
        // Hosts and extensions live on: the module never destroys its object,
        // so the host it points to must outlive the test.
        hosts().push_back(std::make_unique<RecordingHost>());
        host = hosts().back().get();
        host->clock = [fake = fake] { return fake->CallCount(); };
        const WrapperExtInitFunction entry = ModuleEntry();
        ASSERT_NE(entry, nullptr);
        extension = CreateExtension(entry, host);
        ASSERT_NE(extension, nullptr);
    }

    void TearDown() override { ExpectNoFaults("reference faults"); }

    void ExpectNoFaults(const char* when) const { EXPECT_EQ(FakeFaults(*fake), std::vector<std::string>{}) << when; }

    // A gamepad whose id bytes are all `fill`.
    FakeDevice AddPad(const char* label, std::uint8_t fill, const char* name) {
        std::uint8_t id[32];
        FillId(id, fill);
        return fake->AddDevice(label, id, name);
    }

    void Send(const char* id, double asyncId = -1.0) { extension->HandlePageMessage(id, 0, nullptr, asyncId); }
    void Init(double asyncId = 1.0) { Send("init", asyncId); }
    // "init" with the one parameter that asks for extended reports.
    void InitExtended(double asyncId = 1.0) {
        const MessageParam askExtended{MessageParamType::Boolean, 0, 1.0, nullptr};
        extension->HandlePageMessage("init", 1, &askExtended, asyncId);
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
