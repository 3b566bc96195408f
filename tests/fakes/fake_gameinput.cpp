// A scriptable GameInput runtime for tests and the host simulator. It is
// loaded by the module the way the real runtime is, through its
// GameInputInitialize export, and keeps an account of every reference.
#define FAKE_GAMEINPUT_BUILDING
#include "fake_gameinput_control.h"
#include "support/expected_texts.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// The standard COM "no such interface" code. Its top bit is set, so it is negative as a signed
// result, and the code below tells failure from success by testing for a value below zero.
constexpr GameInputResult kNoInterface = static_cast<GameInputResult>(0x80004002);

// Writes the id in the usual 8-4-4-4-12 form with lower-case hex digits. That takes 38 characters
// and a terminator, so the 64-byte buffer leaves room to spare.
std::string GuidText(const GameInputGuid& id) {
    char text[64];
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", id.data1, id.data2,
                  id.data3, id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6],
                  id.data4[7]);
    return text;
}

class Runtime;
// Declared this early because the object classes reach the single instance through it, while its
// body comes near the end of the namespace.
Runtime& TheRuntime();

// What every object shares: a label for the call record and the count of
// references the module holds.
struct Account {
    std::string label;
    // Moved by AddRef and Release, and set to 1 again when a spare reading is reissued. Objects
    // created for the module start at 1, the reference it is given; devices start at 0, because
    // the module must take its own.
    std::int64_t held = 0;
    bool counts = true;  // false once a Reset has put the object out of the test's view
    bool checkUse = true;
    // A device handed to a callback is the runtime's to keep alive while the
    // callback runs: calls then need no reference of the module's.
    int lent = 0;
};

class FakeDeviceObject;
class FakeReadingObject;

// Holds all the state and sits between two sides. The test scripts results, devices and events
// through the control interface; the module calls the fake objects, which record the call here,
// read the script and hand back more objects. No object keeps its own count: each refers to an
// Account owned by this class.
class Runtime final : public FakeGameInputControl {
public:
    void Record(std::string call) {
        if (recording_) {
            calls_.push_back(std::move(call));
        }
    }
    // Unlike calls, faults are kept even while recording is off, so a long unrecorded run still
    // reports misuse.
    void Fault(std::string fault) { faults_.push_back(std::move(fault)); }

    // The flag is tested here as well as in Record so that the label text is not built, and
    // nothing allocated, while recording is off. The count moves either way.
    std::uint32_t AddRef(Account& account) {
        if (recording_) {
            Record(account.label + ".AddRef");
        }
        return static_cast<std::uint32_t>(++account.held);
    }
    // A surplus release is a fault and leaves the count at zero instead of going to -1, so a later
    // AddRef still brings it to 1. Reaching zero does not free the object; it only makes further
    // use a fault.
    std::uint32_t Release(Account& account) {
        if (recording_) {
            Record(account.label + ".Release");
        }
        if (account.held <= 0) {
            Fault(account.label + " released with no reference held");
            return 0;
        }
        return static_cast<std::uint32_t>(--account.held);
    }
    // A device inside a callback may have held at 0 and lent at 1, which is allowed. Once the
    // callback has returned, lent is 0 again and the same call counts as use without a reference.
    static bool Unheld(const Account& account) { return account.checkUse && account.held <= 0 && account.lent == 0; }
    // describe() gives the call's text, built only when it is kept.
    template <typename Describe>
    void Use(const Account& account, Describe describe) {
        const bool afterRelease = Unheld(account);
        // The common case in an unrecorded run: the reference is held, so neither a record nor a
        // fault needs the text and describe is never run.
        if (!recording_ && !afterRelease) {
            return;
        }
        const std::string call = describe();
        Record(account.label + "." + call);
        if (afterRelease) {
            // Only noted: Use returns normally and the calling method goes on to do its work,
            // which the object can do because it is still in memory.
            Fault(account.label + "." + call + " called after its last release");
        }
    }
    void Use(const Account& account, const char* call) {
        Use(account, [call] { return std::string(call); });
    }
    // Each account is allocated on its own so that its address stays put when the vector grows;
    // the objects keep a reference to it for their whole life.
    Account& NewAccount(std::string label, std::int64_t held, bool checkUse) {
        accounts_.push_back(std::make_unique<Account>());
        Account& account = *accounts_.back();
        account.label = std::move(label);
        account.held = held;
        account.checkUse = checkUse;
        return account;
    }

    GameInputResult Result(FakeOperation operation) const { return results_[static_cast<int>(operation)]; }

    GameInputResult Initialize(const GameInputGuid* iid, void** object);
    GameInputResult Register(void* context, GameInputDeviceCallback callback, GameInputCallbackToken* token);
    bool Unregister(GameInputCallbackToken token);
    GameInputResult CurrentReading(FakeDeviceObject* device, IGameInputReading** reading);
    void DispatchPending();
    // Records the callback and lends it the device while it runs.
    void CallBack(GameInputDeviceCallback callback, GameInputCallbackToken token, void* context,
                  FakeDeviceObject* device, GameInputDeviceStatus current, GameInputDeviceStatus previous);
    // Increments the counter first, so the first label of a kind ends in 1, as in "reading1". The
    // returned reference is to a shared buffer that the next call overwrites; NewAccount takes its
    // label by value and so has its own copy.
    std::string& NextLabel(const char* kind, int& counter) {
        scratch_ = kind + std::to_string(++counter);
        return scratch_;
    }
    int& GameInputCounter() { return gameInputs_; }
    int& DispatcherCounter() { return dispatchers_; }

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
    void Rumbled(const FakeDeviceObject& device, const GameInputRumbleParams& state);
    void SetResult(FakeOperation operation, GameInputResult result) override {
        results_[static_cast<int>(operation)] = result;
    }
    void SetDeviceResult(FakeDevice device, FakeOperation operation, GameInputResult result) override;
    std::size_t CallCount() const override { return calls_.size(); }
    // The pointer is into the stored text, so it should be used before more calls are recorded or
    // the list is cleared. An index past the end gives an empty string, not null.
    const char* Call(std::size_t at) const override { return at < calls_.size() ? calls_[at].c_str() : ""; }
    void ClearCalls() override { calls_.clear(); }
    void SetRecording(bool on) override { recording_ = on; }
    const char* HeldReferences() const override;
    std::size_t FaultCount() const override { return faults_.size(); }
    const char* Fault(std::size_t at) const override { return at < faults_.size() ? faults_[at].c_str() : ""; }
    std::size_t PendingCallbacks() const override { return pending_.size(); }
    void Discard() override;

private:
    // An entry stays in the list after Unregister, with active set to false, until Reset clears
    // the list.
    struct Registration {
        GameInputCallbackToken token;
        void* context;
        GameInputDeviceCallback callback;
        bool active;
    };
    // One event for one registration. It carries the token, not a pointer to the registration,
    // because that vector can move its elements as it grows.
    struct Pending {
        GameInputCallbackToken token;
        FakeDeviceObject* device;
        GameInputDeviceStatus current;
        GameInputDeviceStatus previous;
    };

    FakeDeviceObject* Find(FakeDevice device);
    const FakeDeviceObject* Find(FakeDevice device) const;
    void Notify(FakeDeviceObject* device, GameInputDeviceStatus current, GameInputDeviceStatus previous);

    std::vector<std::unique_ptr<Account>> accounts_;
    // Objects are never freed: a module that keeps a pointer too long must
    // show up as a fault in the account, not as a crash in the test.
    std::vector<std::unique_ptr<FakeDeviceObject>> devices_;
    // Owns the objects of several classes through their common base. Each entry brings a deleter
    // that casts back to the concrete class, so destruction does not depend on the base's
    // destructor.
    std::vector<std::unique_ptr<IGameInputUnknown, void (*)(IGameInputUnknown*)>> others_;
    // Borrowed pointers, in the order the devices were last connected, which is also the order in
    // which Register enumerates them.
    std::vector<FakeDeviceObject*> connected_;
    std::vector<Registration> registrations_;
    std::deque<Pending> pending_;
    std::vector<std::string> calls_;
    std::vector<std::string> faults_;
    // Indexed by the numeric value of FakeOperation, so a new operation must stay below the
    // array's size. Zero, the starting value, means success.
    GameInputResult results_[6] = {};
    GameInputCallbackToken nextToken_ = 1;
    int gameInputs_ = 0;
    int dispatchers_ = 0;
    int readings_ = 0;
    bool recording_ = true;
    FakeRumbleListener rumbleListener_ = nullptr;
    void* rumbleContext_ = nullptr;
    std::size_t firstDevice_ = 0;  // devices before this one belong to an earlier Reset
    std::string scratch_;
    // Backs the pointer returned by HeldReferences; mutable because that method is const and
    // rebuilds the text each time.
    mutable std::string held_;

    friend class FakeDeviceObject;
    friend class FakeGameInputObject;
};

// What every object of the stand-in shares: its account of the module's
// references, which AddRef and Release keep, and no other interface.
template <typename Interface>
class Counted : public Interface {
public:
    explicit Counted(Account& account) : account_(account) {}

    // Refuses whatever id is asked for and clears the output. It neither records the call nor
    // touches the count.
    GameInputResult QueryInterface(const GameInputGuid&, void** object) override {
        *object = nullptr;
        return kNoInterface;
    }
    std::uint32_t AddRef() override { return TheRuntime().AddRef(account_); }
    std::uint32_t Release() override { return TheRuntime().Release(account_); }

protected:
    // A slot the module has no business calling.
    void Unexpected(int slot) { TheRuntime().Fault(account_.label + ": unexpected call of slot " + std::to_string(slot)); }

    Account& account_;
};

// One scripted gamepad. The runtime writes the public fields on the test's behalf, and they take
// effect when the module next asks for information or a reading.
class FakeDeviceObject final : public Counted<IGameInputDevice> {
public:
    FakeDeviceObject(Account& account, FakeDevice handle, const std::uint8_t (&id)[32], const char* displayName)
        : Counted(account), handle_(handle) {
        // Must come before the lines below, which fill in single fields: whatever they leave alone
        // reads as zero, and clearing later would wipe the ids and the name pointer.
        std::memset(&info_, 0, sizeof info_);
        std::memcpy(info_.deviceId.value, id, sizeof info_.deviceId.value);
        info_.supportedRumbleMotors = GameInputRumbleLowFrequency | GameInputRumbleHighFrequency |
                                      GameInputRumbleLeftTrigger | GameInputRumbleRightTrigger;
        SetUsbIds(kFakeVendorId, kFakeProductId);
        SetDisplayName(displayName);
    }
    void SetRumbleMotors(std::uint32_t motors) { info_.supportedRumbleMotors = motors; }
    void SetUsbIds(std::uint16_t vendorId, std::uint16_t productId) {
        info_.vendorId = vendorId;
        info_.productId = productId;
    }
    // Copies the text, so the caller's buffer may go away, and points the info at the copy. Null
    // is kept apart from an empty name: null gives a null displayName, while "" gives a valid
    // pointer to an empty string.
    void SetDisplayName(const char* displayName) {
        hasName_ = displayName != nullptr;
        name_ = hasName_ ? displayName : "";
        info_.displayName = hasName_ ? name_.c_str() : nullptr;
    }

    // Hands out a pointer to the object's own info, not a copy, so later changes to the name, ids
    // or motors show through a pointer the module already has.
    GameInputResult GetDeviceInfo(const GameInputDeviceInfo** info) override {
        TheRuntime().Use(account_, "GetDeviceInfo");
        // Tested after the call is recorded, so a scripted failure still appears in the call list.
        // The output pointer is then left untouched.
        if (infoResult < 0) {
            return infoResult;
        }
        *info = &info_;
        return 0;
    }

    void DeviceSlot4() override { Unexpected(4); }
    void DeviceSlot5() override { Unexpected(5); }
    void DeviceSlot6() override { Unexpected(6); }
    void DeviceSlot7() override { Unexpected(7); }
    void DeviceSlot8() override { Unexpected(8); }
    void SetRumbleState(const GameInputRumbleParams* params) override {
        Runtime& runtime = TheRuntime();
        const GameInputRumbleParams state = *params;
        // Nine significant digits are enough to tell any two floats apart, so different levels
        // never look alike in the record; 0.1f, for example, is written as 0.100000001.
        const auto describe = [&] {
            char text[128];
            std::snprintf(text, sizeof text, "SetRumbleState(%.9g, %.9g, %.9g, %.9g)", state.lowFrequency,
                          state.highFrequency, state.leftTrigger, state.rightTrigger);
            return std::string(text);
        };
        runtime.Use(account_, describe);
        // Stored before the listener is told, so a listener that asks for RumbleState already sees
        // the new levels.
        rumble = state;
        runtime.Rumbled(*this, state);
    }
    void DeviceSlot10() override { Unexpected(10); }
    void DeviceSlot11() override { Unexpected(11); }
    void DeviceSlot12() override { Unexpected(12); }
    void DeviceSlot13() override { Unexpected(13); }
    void DeviceSlot14() override { Unexpected(14); }
    void DeviceSlot15() override { Unexpected(15); }
    void DeviceSlot16() override { Unexpected(16); }
    void DeviceSlot17() override { Unexpected(17); }

    const std::string& Label() const { return account_.label; }
    Account& account() { return account_; }
    FakeDevice Handle() const { return handle_; }

    // Copied into each reading when it is issued, so a change reaches the module only with the
    // next reading.
    GameInputGamepadState state{};
    GameInputResult infoResult = 0;
    GameInputResult readingResult = 0;
    // Cleared by a scripted GetGamepadState failure. Readings are still issued then, but their
    // GetGamepadState returns false.
    bool stateAvailable = true;
    FakeReadingObject* spareReading = nullptr;  // handed out again while calls are not recorded
    GameInputRumbleParams rumble{};

private:
    FakeDevice handle_;
    GameInputDeviceInfo info_;
    std::string name_;
    bool hasName_ = false;
};

// A snapshot: the gamepad state and its availability are fixed when the reading is issued, so
// later script changes do not alter one the module already holds.
class FakeReadingObject final : public Counted<IGameInputReading> {
public:
    FakeReadingObject(Account& account, const GameInputGamepadState& state, bool available)
        : Counted(account), state_(state), available_(available) {}

    // The same object as a new reading, once the module has released it.
    bool Reissue(const GameInputGamepadState& state, bool available) {
        // While the module still holds the object its contents must not change, so the reuse is
        // refused and the caller creates another.
        if (account_.held != 0) {
            return false;
        }
        // This is the reference handed out with the new reading. It is set directly, not through
        // AddRef, because the module did not make that call.
        account_.held = 1;
        state_ = state;
        available_ = available;
        return true;
    }

    void ReadingSlot3() override { Unexpected(3); }
    void ReadingSlot4() override { Unexpected(4); }
    void ReadingSlot5() override { Unexpected(5); }
    void ReadingSlot6() override { Unexpected(6); }
    void ReadingSlot7() override { Unexpected(7); }
    void ReadingSlot8() override { Unexpected(8); }
    void ReadingSlot9() override { Unexpected(9); }
    void ReadingSlot10() override { Unexpected(10); }
    void ReadingSlot11() override { Unexpected(11); }
    void ReadingSlot12() override { Unexpected(12); }
    void ReadingSlot13() override { Unexpected(13); }
    void ReadingSlot14() override { Unexpected(14); }
    void ReadingSlot15() override { Unexpected(15); }
    void ReadingSlot16() override { Unexpected(16); }
    void ReadingSlot17() override { Unexpected(17); }
    bool GetGamepadState(GameInputGamepadState* state) override {
        TheRuntime().Use(account_, "GetGamepadState");
        if (!available_) {
            return false;
        }
        *state = state_;
        return true;
    }

private:
    GameInputGamepadState state_;
    bool available_;
};

class FakeDispatcherObject final : public Counted<IGameInputDispatcher> {
public:
    explicit FakeDispatcherObject(Account& account) : Counted(account) {}
    // The quota is only written to the record; everything due is delivered however small it is.
    bool Dispatch(std::uint64_t quotaInMicroseconds) override {
        TheRuntime().Use(account_, [&] { return "Dispatch(" + std::to_string(quotaInMicroseconds) + ")"; });
        TheRuntime().DispatchPending();
        return false;  // nothing left over
    }
};

class FakeGameInputObject final : public Counted<IGameInput> {
public:
    explicit FakeGameInputObject(Account& account) : Counted(account) {}
    void GameInputSlot3() override { Unexpected(3); }
    GameInputResult GetCurrentReading(GameInputKind inputKind, IGameInputDevice* device,
                                      IGameInputReading** reading) override {
        // The downcast relies on the module passing only devices it got from this runtime, which
        // are all of this class. A null pointer stays null.
        auto* fakeDevice = static_cast<FakeDeviceObject*>(device);
        // The lambda checks device before asking for its label, because a null device is a legal
        // thing to record and is turned down later, in CurrentReading.
        TheRuntime().Use(account_, [&] {
            return "GetCurrentReading(" + Hex32(inputKind) + ", " +
                   (device != nullptr ? fakeDevice->Label() : std::string("null")) + ")";
        });
        return TheRuntime().CurrentReading(fakeDevice, reading);
    }
    void GameInputSlot5() override { Unexpected(5); }
    void GameInputSlot6() override { Unexpected(6); }
    void GameInputSlot7() override { Unexpected(7); }
    // The device, kind, status filter and enumeration kind are recorded for the test to check but
    // do not affect delivery: Register gets none of them. The context and callback are recorded
    // only as present or null, since real addresses would differ from run to run.
    GameInputResult RegisterDeviceCallback(IGameInputDevice* device, GameInputKind inputKind,
                                           GameInputDeviceStatus statusFilter, GameInputEnumerationKind enumerationKind,
                                           void* context, GameInputDeviceCallback callbackFunc,
                                           GameInputCallbackToken* callbackToken) override {
        TheRuntime().Use(account_, [&] {
            return "RegisterDeviceCallback(" + std::string(device == nullptr ? "null" : "device") + ", " +
                   Hex32(inputKind) + ", " + Hex32(statusFilter) + ", " + std::to_string(enumerationKind) + ", " +
                   (context == nullptr ? "null" : "context") + ", " + (callbackFunc == nullptr ? "null" : "callback") +
                   ")";
        });
        return TheRuntime().Register(context, callbackFunc, callbackToken);
    }
    void GameInputSlot9() override { Unexpected(9); }
    void GameInputSlot10() override { Unexpected(10); }
    void GameInputSlot11() override { Unexpected(11); }
    bool UnregisterCallback(GameInputCallbackToken callbackToken) override {
        TheRuntime().Use(account_, [&] { return "UnregisterCallback(" + std::to_string(callbackToken) + ")"; });
        return TheRuntime().Unregister(callbackToken);
    }
    GameInputResult CreateDispatcher(IGameInputDispatcher** dispatcher) override {
        Runtime& runtime = TheRuntime();
        runtime.Use(account_, "CreateDispatcher");
        // Looked up before a label is taken, so a scripted failure uses up no number and the first
        // dispatcher actually created is still "dispatcher1".
        const GameInputResult result = runtime.Result(FakeOperation::CreateDispatcher);
        if (result < 0) {
            return result;
        }
        Account& account = runtime.NewAccount(runtime.NextLabel("dispatcher", runtime.DispatcherCounter()), 1, true);
        auto* object = new FakeDispatcherObject(account);
        runtime.others_.emplace_back(object, [](IGameInputUnknown* o) { delete static_cast<FakeDispatcherObject*>(o); });
        *dispatcher = object;
        return 0;
    }
};

GameInputResult Runtime::Initialize(const GameInputGuid* iid, void** object) {
    // Recorded ahead of both checks, so a refused attempt leaves a trace too. A scripted failure
    // wins over a wrong interface id.
    Record("GameInputInitialize(" + GuidText(*iid) + ")");
    const GameInputResult result = Result(FakeOperation::GameInputInitialize);
    if (result < 0) {
        return result;
    }
    if (std::memcmp(iid, &kIGameInputId, sizeof *iid) != 0) {
        return kNoInterface;
    }
    Account& account = NewAccount(NextLabel("gameInput", gameInputs_), 1, true);
    auto* created = new FakeGameInputObject(account);
    others_.emplace_back(created, [](IGameInputUnknown* o) { delete static_cast<FakeGameInputObject*>(o); });
    *object = static_cast<IGameInput*>(created);
    return 0;
}

GameInputResult Runtime::Register(void* context, GameInputDeviceCallback callback, GameInputCallbackToken* token) {
    const GameInputResult result = Result(FakeOperation::RegisterDeviceCallback);
    if (result < 0) {
        return result;
    }
    // The token is written out and the registration stored before any callback runs, so a callback
    // fired from within this call can already use its token, even to unregister itself.
    const GameInputCallbackToken issued = nextToken_++;
    *token = issued;
    registrations_.push_back({issued, context, callback, true});
    // Blocking enumeration: every gamepad already connected, before returning.
    const std::vector<FakeDeviceObject*> connected = connected_;
    // Walks a copy of the list, because a callback may lead to Connect or Disconnect, which change
    // connected_. These callbacks run inside the module's own registration call, without waiting
    // for a Dispatch.
    for (FakeDeviceObject* device : connected) {
        CallBack(callback, issued, context, device, GameInputDeviceConnected, 0);
    }
    return 0;
}

// Succeeds once per token: an unknown token, or one already unregistered, gives false.
bool Runtime::Unregister(GameInputCallbackToken token) {
    for (Registration& registration : registrations_) {
        if (registration.token == token && registration.active) {
            // Marked and not erased, because a callback may unregister while DispatchPending is
            // walking this vector, and erasing would shift the elements under its loop.
            registration.active = false;
            // Drops what is still queued for this token. Events already taken over by a running
            // DispatchPending are not in this queue; its check of active stops those.
            std::erase_if(pending_, [&](const Pending& p) { return p.token == token; });
            return true;
        }
    }
    return false;
}

void Runtime::CallBack(GameInputDeviceCallback callback, GameInputCallbackToken token, void* context,
                       FakeDeviceObject* device, GameInputDeviceStatus current, GameInputDeviceStatus previous) {
    Record("callback(" + device->Label() + ", " + Hex32(current) + ")");
    Account& account = device->account();
    // A counter and not a flag, so that if callbacks for the same device nest, the inner one's
    // return does not end the loan of the outer one.
    ++account.lent;
    callback(token, context, device, 0, current, previous);
    --account.lent;
}

// Decides in a fixed order: the result scripted for the operation, then the device's own result,
// then the null check. With the general result at 0 and the device's negative, the device's is
// returned, and other devices still read normally.
GameInputResult Runtime::CurrentReading(FakeDeviceObject* device, IGameInputReading** reading) {
    // Covers a device passed as an argument. Use checked only the account of the object being
    // called, so without this a released device could be read unnoticed.
    if (device != nullptr && Unheld(device->account())) {
        Fault(device->Label() + " read by GetCurrentReading with no reference held");
    }
    GameInputResult result = Result(FakeOperation::GetCurrentReading);
    if (result >= 0 && device != nullptr) {
        result = device->readingResult;
    }
    if (result < 0) {
        return result;
    }
    if (device == nullptr) {
        return kNoInterface;
    }
    // Both the general script and the device's must allow it. The answer travels with the reading,
    // so a script changed afterwards affects only later readings.
    const bool available = Result(FakeOperation::GetGamepadState) >= 0 && device->stateAvailable;
    // Keeps a long unrecorded poll from creating an object each time: if every reading is released
    // before the next is asked for, the same object serves them all. Reissue changes the object,
    // so it must stay last in the condition, after the recording test.
    if (!recording_ && device->spareReading != nullptr && device->spareReading->Reissue(device->state, available)) {
        *reading = device->spareReading;
        return 0;
    }
    Account& account = NewAccount(NextLabel("reading", readings_), 1, true);
    auto* created = new FakeReadingObject(account, device->state, available);
    others_.emplace_back(created, [](IGameInputUnknown* o) { delete static_cast<FakeReadingObject*>(o); });
    // Replaces a spare that was still held with the newest object. The old one is not lost, since
    // others_ owns both.
    if (!recording_) {
        device->spareReading = created;
    }
    *reading = created;
    return 0;
}

// Queues one event per registration active at this moment, so with two active callbacks a single
// Connect adds 2 to PendingCallbacks. A callback registered later gets none of these and learns of
// connected devices from the enumeration in Register.
void Runtime::Notify(FakeDeviceObject* device, GameInputDeviceStatus current, GameInputDeviceStatus previous) {
    for (const Registration& registration : registrations_) {
        if (registration.active) {
            pending_.push_back({registration.token, device, current, previous});
        }
    }
}

void Runtime::DispatchPending() {
    if (pending_.empty()) {
        return;  // an empty deque still allocates: a quiet poll must not
    }
    // Callbacks queued while dispatching wait for the next Dispatch.
    std::deque<Pending> due;
    // Taking the whole queue at once bounds the work: a callback that causes new events cannot
    // keep this loop running.
    due.swap(pending_);
    while (!due.empty()) {
        const Pending event = due.front();
        due.pop_front();
        // The registration is looked up afresh for each event, since an earlier callback in the
        // same round may have unregistered it; its remaining events are then skipped.
        for (const Registration& registration : registrations_) {
            if (registration.token == event.token && registration.active) {
                CallBack(registration.callback, registration.token, registration.context, event.device,
                         event.current, event.previous);
            }
        }
    }
}

// Starts a new test without freeing anything. Objects of earlier tests and their accounts stay in
// memory, so a module that releases one late still reaches a valid account, and a misuse of it is
// still reported as a fault.
void Runtime::Reset() {
    for (auto& account : accounts_) {
        account->counts = false;
    }
    // Makes handles start from 0 again while the old devices keep their places. After three
    // devices and a Reset this is 3, and the next device gets handle 0 and sits at index 3.
    firstDevice_ = devices_.size();
    connected_.clear();
    registrations_.clear();
    pending_.clear();
    calls_.clear();
    faults_.clear();
    for (GameInputResult& result : results_) {
        result = 0;
    }
    nextToken_ = 1;
    gameInputs_ = dispatchers_ = readings_ = 0;
    recording_ = true;
    rumbleListener_ = nullptr;
    rumbleContext_ = nullptr;
}

// Unlike Reset, this frees every object, so it may be called only when the module no longer holds
// or uses any pointer from this runtime.
void Runtime::Discard() {
    Reset();
    others_.clear();
    devices_.clear();
    accounts_.clear();  // after the objects, which refer to their accounts
    firstDevice_ = 0;
}

FakeDevice Runtime::AddDevice(const char* label, const std::uint8_t (&id)[32], const char* displayName) {
    // The runtime's own reference keeps the device alive; only the module's
    // count. Outside a callback that lends it, the module must hold one to use it.
    Account& account = NewAccount(label, 0, true);
    // Taken before the push, so it is the new device's own index: with firstDevice_ at 3 and four
    // devices stored, the handle is 1. The device is not connected until Connect is called.
    const auto handle = static_cast<FakeDevice>(devices_.size() - firstDevice_);
    devices_.push_back(std::make_unique<FakeDeviceObject>(account, handle, id, displayName));
    return handle;
}

// Shares the lookup and range check of the const version. Casting const away is sound because the
// devices were created as non-const objects.
FakeDeviceObject* Runtime::Find(FakeDevice device) {
    return const_cast<FakeDeviceObject*>(static_cast<const Runtime*>(this)->Find(device));
}

const FakeDeviceObject* Runtime::Find(FakeDevice device) const {
    // The sign test comes first because a negative handle cast to size_t would become a huge
    // number and could wrap round in the sum.
    if (device < 0 || firstDevice_ + static_cast<std::size_t>(device) >= devices_.size()) {
        return nullptr;  // a handle of an earlier Reset, or none at all
    }
    return devices_[firstDevice_ + static_cast<std::size_t>(device)].get();
}

void Runtime::SetRumbleMotors(FakeDevice device, std::uint32_t motors) {
    if (FakeDeviceObject* const found = Find(device)) {
        found->SetRumbleMotors(motors);
    }
}

// An unknown handle reads as all motors at zero, the same as a device that has never been given a
// rumble state.
GameInputRumbleParams Runtime::RumbleState(FakeDevice device) const {
    const FakeDeviceObject* const found = Find(device);
    return found != nullptr ? found->rumble : GameInputRumbleParams{};
}

void Runtime::Rumbled(const FakeDeviceObject& device, const GameInputRumbleParams& state) {
    // A device of an earlier Reset is no longer in the listener's view.
    const bool current = device.Handle() >= 0 && firstDevice_ + static_cast<std::size_t>(device.Handle()) < devices_.size() &&
                         devices_[firstDevice_ + static_cast<std::size_t>(device.Handle())].get() == &device;
    // The check above compares the object itself and not just the handle, because handles start
    // over after Reset: an old device with handle 0 would otherwise be reported as the new device
    // 0.
    if (rumbleListener_ != nullptr && current) {
        rumbleListener_(rumbleContext_, device.Handle(), state);
    }
}

void Runtime::SetDisplayName(FakeDevice device, const char* displayName) {
    FakeDeviceObject* const found = Find(device);
    if (found == nullptr) return;
    FakeDeviceObject& object = *found;
    object.SetDisplayName(displayName);
}

void Runtime::SetUsbIds(FakeDevice device, std::uint16_t vendorId, std::uint16_t productId) {
    FakeDeviceObject* const found = Find(device);
    if (found == nullptr) return;
    found->SetUsbIds(vendorId, productId);
}

void Runtime::Connect(FakeDevice device) {
    FakeDeviceObject* const found = Find(device);
    if (found == nullptr) return;
    FakeDeviceObject& object = *found;
    // Removing it first means a repeated Connect never lists the device twice; it moves to the end
    // instead. The event is queued in either case.
    std::erase(connected_, &object);
    connected_.push_back(&object);
    Notify(&object, GameInputDeviceConnected, 0);
}

// The test picks the status reported as current, while the previous one is given as connected. The
// device object stays usable, so the module can still release its references to it.
void Runtime::Disconnect(FakeDevice device, GameInputDeviceStatus currentStatus) {
    FakeDeviceObject* const found = Find(device);
    if (found == nullptr) return;
    FakeDeviceObject& object = *found;
    std::erase(connected_, &object);
    Notify(&object, currentStatus, GameInputDeviceConnected);
}

void Runtime::SetState(FakeDevice device, const GameInputGamepadState& state) {
    FakeDeviceObject* const found = Find(device);
    if (found == nullptr) return;
    FakeDeviceObject& object = *found;
    object.state = state;
}

void Runtime::SetDeviceResult(FakeDevice device, FakeOperation operation, GameInputResult result) {
    FakeDeviceObject* const found = Find(device);
    if (found == nullptr) return;
    FakeDeviceObject& object = *found;
    switch (operation) {
    case FakeOperation::GetDeviceInfo:
        object.infoResult = result;
        break;
    case FakeOperation::GetCurrentReading:
        object.readingResult = result;
        break;
    case FakeOperation::GetGamepadState:
        // Reduced to a yes or no because the interface's GetGamepadState returns a bool and has no
        // way to pass on a particular error code.
        object.stateAvailable = result >= 0;
        break;
    // The remaining operations do not belong to a device, so a request for them here changes
    // nothing; SetResult scripts those.
    default:
        break;
    }
}

// Lists what the module still holds, in order of creation, as in "pad=2 reading1=1", and is empty
// when nothing is held. The returned text lasts until the next call, which rebuilds it.
const char* Runtime::HeldReferences() const {
    held_.clear();
    for (const auto& account : accounts_) {
        if (account->counts && account->held != 0) {
            if (!held_.empty()) {
                held_ += ' ';
            }
            held_ += account->label + "=" + std::to_string(account->held);
        }
    }
    return held_.c_str();
}

Runtime& TheRuntime() {
    static Runtime* runtime = new Runtime;  // lives as long as the objects it handed out
    return *runtime;
}

}  // namespace

// Gives the test the same instance that serves the exported entry below, so what is scripted here
// governs what the module receives.
FAKE_GAMEINPUT_API FakeGameInputControl* GetFakeGameInputControl() { return &TheRuntime(); }

#if defined(FAKE_GAMEINPUT_WITHOUT_ENTRY)
// Stands in for an older runtime: the creation entry is there but not
// exported, only an entry for an earlier API version that the module cannot use.
#define FAKE_GAMEINPUT_ENTRY extern "C"
FAKE_GAMEINPUT_API GameInputResult GameInputCreate(void** /*object*/) {
    return static_cast<GameInputResult>(0x80004001);  // not implemented
}
#elif defined(_WIN32)
// C linkage keeps the exported name unmangled, so it can be looked up as plain
// GameInputInitialize.
#define FAKE_GAMEINPUT_ENTRY extern "C" __declspec(dllexport)
#else
#define FAKE_GAMEINPUT_ENTRY extern "C" __attribute__((visibility("default")))
#endif
#if defined(FAKE_GAMEINPUT_WITH_HELPER)
// Stands in for a runtime with a DLL of its own beside it: which copy of that
// DLL was loaded decides how starting goes.
extern "C" __declspec(dllimport) std::int32_t RuntimeHelperResult();
#endif
FAKE_GAMEINPUT_ENTRY GameInputResult GameInputInitialize(const GameInputGuid* iid, void** object) {
#if defined(FAKE_GAMEINPUT_WITH_HELPER)
    // A failing helper ends the attempt before the runtime is reached, so it leaves no entry in
    // the call list and creates no object. Zero and positive results carry on to the normal path.
    if (const GameInputResult helper = RuntimeHelperResult(); helper < 0) {
        return helper;
    }
#endif
    return TheRuntime().Initialize(iid, object);
}
