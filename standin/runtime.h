// The stand-in runtime's inner side: one Runtime per process that keeps the
// account of every reference the module holds, the registrations and the
// callbacks waiting for a Dispatch, and the call record; and what every
// object it hands out shares.
#pragma once

#include "fake_gameinput_control.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace standin {

inline constexpr GameInputResult kNoInterface = static_cast<GameInputResult>(0x80004002);
inline constexpr GameInputResult kNotImplemented = static_cast<GameInputResult>(0x80004001);
inline constexpr GameInputResult kInvalidArgument = static_cast<GameInputResult>(0x80070057);

// An object's label for the call record and the count of references the
// module holds.
struct Account {
    std::string label;
    std::int64_t held = 0;
    bool counts = true;  // false once a Reset has put the object out of the test's view
    bool checkUse = true;
    // A device handed to a callback is the runtime's to keep alive while the
    // callback runs: calls then need no reference of the module's.
    int lent = 0;
};

class FakeDeviceObject;
class FakeReadingObject;

// Which GameInput objects read a reading: every one, or, for readings about
// a loss of focus (SetFocus), those of one focus policy only.
enum class ReadBy : std::uint8_t { All, DefaultPolicy, BackgroundInput };

// The view of a GameInput object by its focus policy: background input or not.
constexpr bool ReadsInBackground(GameInputFocusPolicy policy) { return (policy & GameInputEnableBackgroundInput) != 0; }
constexpr bool Reads(ReadBy by, bool background) {
    return by == ReadBy::All || (by == ReadBy::BackgroundInput) == background;
}

class Runtime final : public FakeGameInputControl {
public:
    void Record(std::string call) {
        if (recording_) {
            calls_.push_back(std::move(call));
        }
    }
    void Fault(std::string fault) { faults_.push_back(std::move(fault)); }
    bool Recording() const { return recording_; }

    std::uint32_t AddRef(Account& account);
    std::uint32_t Release(Account& account);
    static bool Unheld(const Account& account) { return account.checkUse && account.held <= 0 && account.lent == 0; }
    // describe() gives the call's text, built only when it is kept.
    template <typename Describe>
    void Use(const Account& account, Describe describe) {
        const bool afterRelease = Unheld(account);
        if (!recording_ && !afterRelease) {
            return;
        }
        const std::string call = describe();
        Record(account.label + "." + call);
        if (afterRelease) {
            Fault(account.label + "." + call + " called after its last release");
        }
    }
    void Use(const Account& account, const char* call) {
        Use(account, [call] { return std::string(call); });
    }
    Account& NewAccount(std::string label, std::int64_t held, bool checkUse);
    // Keeps an object of the runtime's own for as long as the process runs
    // (or until Discard): a module that keeps a pointer too long must show up
    // as a fault in the account, not as a crash in the test.
    template <typename Object>
    Object* Keep(Object* object) {
        others_.emplace_back(object, [](IGameInputUnknown* o) { delete static_cast<Object*>(o); });
        return object;
    }

    GameInputResult Result(FakeOperation operation) const { return results_[static_cast<int>(operation)]; }

    GameInputResult Initialize(const GameInputGuid* iid, void** object);
    GameInputResult CreateDispatcher(IGameInputDispatcher** dispatcher);
    GameInputResult Register(GameInputKind kinds, void* context, GameInputDeviceCallback callback,
                             GameInputCallbackToken* token);
    // `policy` is the registering object's, read at every change.
    GameInputResult RegisterSystemButtons(FakeDeviceObject* device, GameInputSystemButtons filter, void* context,
                                          GameInputSystemButtonCallback callback, GameInputCallbackToken* token,
                                          const GameInputFocusPolicy* policy);
    bool Unregister(GameInputCallbackToken token);
    // As an object of this focus policy reads them.
    GameInputResult CurrentReading(GameInputKind kind, FakeDeviceObject* device, IGameInputReading** reading,
                                   GameInputFocusPolicy policy);
    GameInputResult NextReading(IGameInputReading* reference, GameInputKind kind, FakeDeviceObject* device,
                                IGameInputReading** next, GameInputFocusPolicy policy);
    // The clock, microseconds.
    std::int64_t Now() const { return clock_ != nullptr ? clock_() : 0; }
    void DispatchPending();
    void Rumbled(const FakeDeviceObject& device, const GameInputRumbleParams& state);

    // FakeGameInputControl
    void Reset() override;
    FakeDevice AddDevice(const char* label, const std::uint8_t (&id)[32], const char* displayName) override;
    void SetDisplayName(FakeDevice device, const char* displayName) override;
    void SetUsbIds(FakeDevice device, std::uint16_t vendorId, std::uint16_t productId) override;
    void Connect(FakeDevice device) override;
    void Disconnect(FakeDevice device, GameInputDeviceStatus currentStatus) override;
    void SetState(FakeDevice device, const GameInputGamepadState& state) override;
    void SetRumbleMotors(FakeDevice device, std::uint32_t motors) override;
    GameInputRumbleParams RumbleState(FakeDevice device) const override;
    void SetRumbleListener(FakeRumbleListener listener, void* context) override {
        rumbleListener_ = listener;
        rumbleContext_ = context;
    }
    void SetResult(FakeOperation operation, GameInputResult result) override {
        results_[static_cast<int>(operation)] = result;
    }
    void SetDeviceResult(FakeDevice device, FakeOperation operation, GameInputResult result) override;
    std::size_t CallCount() const override { return calls_.size(); }
    const char* Call(std::size_t at) const override { return at < calls_.size() ? calls_[at].c_str() : ""; }
    void ClearCalls() override { calls_.clear(); }
    void SetRecording(bool on) override { recording_ = on; }
    const char* HeldReferences() const override;
    std::size_t FaultCount() const override { return faults_.size(); }
    const char* Fault(std::size_t at) const override { return at < faults_.size() ? faults_[at].c_str() : ""; }
    std::size_t PendingCallbacks() const override { return pending_.size(); }
    void Discard() override;
    void SetSupportedInput(FakeDevice device, GameInputKind kinds) override;
    void SetRacingWheelState(FakeDevice device, const GameInputRacingWheelState& state) override;
    void SetFlightStickState(FakeDevice device, const GameInputFlightStickState& state) override;
    void SetArcadeStickState(FakeDevice device, const GameInputArcadeStickState& state) override;
    void SetControllerState(FakeDevice device, const FakeControllerState& state) override;
    void SetControllerValuesWritten(FakeDevice device, std::uint32_t axes, std::uint32_t buttons,
                                    std::uint32_t switches) override;
    void SetGamepadInfo(FakeDevice device, const GameInputGamepadInfo* info) override;
    void SetSupportedSystemButtons(FakeDevice device, GameInputSystemButtons buttons) override;
    void SetSystemButtons(FakeDevice device, GameInputSystemButtons buttons) override;
    void SetClock(FakeClock clock) override { clock_ = clock; }
    void Report(FakeDevice device) override;
    void SetStates(FakeDevice device, const FakeKindStates& states) override;
    void SetFocus(bool hasFocus) override;
    void SetDeviceFamily(FakeDevice device, std::int32_t family) override;
    void SetSensorsInfo(FakeDevice device, const GameInputSensorsInfo* info) override;
    void SetSensorsState(FakeDevice device, const GameInputSensorsState& state) override;
    void SetSensorsApart(FakeDevice device, bool apart) override;

private:
    struct Registration {
        GameInputCallbackToken token;
        GameInputKind kinds;  // the filter: a device that supports any of them
        void* context;
        GameInputDeviceCallback callback;
        bool active;
    };
    struct SystemButtonRegistration {
        GameInputCallbackToken token;
        FakeDeviceObject* device;  // null: every device
        GameInputSystemButtons filter;
        void* context;
        GameInputSystemButtonCallback callback;
        bool active;
        const GameInputFocusPolicy* policy;  // its object's
    };
    // A callback waiting for Dispatch: a device's status, or its system
    // buttons, now and before.
    struct Pending {
        GameInputCallbackToken token;
        FakeDeviceObject* device;
        std::uint32_t current;
        std::uint32_t previous;
        bool systemButtons = false;
    };

    std::string& NextLabel(const char* kind, int& counter);
    FakeDeviceObject* Find(FakeDevice device);
    const FakeDeviceObject* Find(FakeDevice device) const;
    bool Current(const FakeDeviceObject& device) const;
    static bool Matches(const Registration& registration, const FakeDeviceObject& device);
    void Notify(FakeDeviceObject* device, GameInputDeviceStatus current, GameInputDeviceStatus previous);
    // Records the callback and lends it the device while it runs.
    void CallBack(GameInputDeviceCallback callback, GameInputCallbackToken token, void* context,
                  FakeDeviceObject* device, GameInputDeviceStatus current, GameInputDeviceStatus previous);
    void CallBack(const SystemButtonRegistration& registration, const Pending& event);
    void NotifySystemButtons(FakeDeviceObject* device, GameInputSystemButtons current,
                             GameInputSystemButtons previous);
    // Reports the device's system buttons, held now, against those it last
    // reported: every registration hears of each change once it is connected.
    void TellSystemButtons(FakeDeviceObject& device);
    // The result a reading operation is scripted to give, for every device
    // and then for this one; a fault when the module holds no reference to it.
    GameInputResult ReadingResult(const char* call, FakeOperation operation, FakeDeviceObject* device,
                                  GameInputResult FakeDeviceObject::*deviceResult);
    // Which of a device's states a change is new input of.
    enum class Input { All, Sensors, Others };
    // New readings of the device's states now, the newest of its history:
    // one that holds every kind of the device, or, on a device that keeps
    // its sensors apart, one of its sensors and one of its other kinds, as
    // far as `input` is new of them. While the process has no focus they
    // are for background input alone.
    void MakeReadings(FakeDeviceObject& device, Input input);
    // The same, read by `by` alone, of neutral states when `neutral`.
    void MakeReadings(FakeDeviceObject& device, Input input, ReadBy by, bool neutral);
    // One reading that holds the device's kinds of `holds`.
    void MakeReading(FakeDeviceObject& device, GameInputKind holds, ReadBy by, bool neutral);
    // The system buttons a registration hears now: all its filter has while
    // the process has the focus, those its policy asks for in the background
    // while not.
    GameInputSystemButtons Heard(const SystemButtonRegistration& registration) const;
    // `held` takes `state`; a change makes readings once the device has any.
    template <typename State>
    void Change(FakeDeviceObject& device, State& held, const State& state, Input input = Input::Others);
    // A reading handed to the module, with the reference that comes with it.
    IGameInputReading* HandOut(FakeReadingObject* reading);

    std::vector<std::unique_ptr<Account>> accounts_;
    // Objects are never freed: see Keep.
    std::vector<std::unique_ptr<FakeDeviceObject>> devices_;
    std::vector<std::unique_ptr<IGameInputUnknown, void (*)(IGameInputUnknown*)>> others_;
    std::vector<FakeDeviceObject*> connected_;
    std::vector<Registration> registrations_;
    std::vector<SystemButtonRegistration> systemButtonRegistrations_;
    std::deque<Pending> pending_;
    std::vector<std::string> calls_;
    std::vector<std::string> faults_;
    GameInputResult results_[kFakeOperationCount] = {};
    GameInputCallbackToken nextToken_ = 1;
    int gameInputs_ = 0;
    int dispatchers_ = 0;
    int readings_ = 0;
    std::uint64_t serial_ = 0;  // of the newest reading made
    FakeClock clock_ = nullptr;
    bool recording_ = true;
    bool focused_ = true;
    FakeRumbleListener rumbleListener_ = nullptr;
    void* rumbleContext_ = nullptr;
    std::size_t firstDevice_ = 0;  // devices before this one belong to an earlier Reset
    std::string scratch_;
    mutable std::string held_;
};

Runtime& TheRuntime();

// What every object of the stand-in shares: its account of the module's
// references, which AddRef and Release keep, and no other interface.
template <typename Interface>
class Counted : public Interface {
public:
    explicit Counted(Account& account) : account_(account) {}

    GameInputResult QueryInterface(const GameInputGuid&, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    std::uint32_t AddRef() override { return TheRuntime().AddRef(account_); }
    std::uint32_t Release() override { return TheRuntime().Release(account_); }

    const std::string& Label() const { return account_.label; }
    Account& account() { return account_; }

protected:
    // A slot the module has no business calling.
    void Unexpected(int slot) { TheRuntime().Fault(account_.label + ": unexpected call of slot " + std::to_string(slot)); }

    Account& account_;
};

}  // namespace standin
