// The runtime's own work: creating the GameInput object and its dispatchers,
// registrations with their blocking enumeration, callbacks held until a
// Dispatch, readings and their history, and the account of references.
#include "runtime.h"

#include "call_text.h"
#include "device.h"
#include "reading.h"
#include "scripted_tester.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace standin {
namespace {

std::string GuidText(const GameInputGuid& id) {
    char text[64];
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", id.data1, id.data2,
                  id.data3, id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6],
                  id.data4[7]);
    return text;
}

class FakeDispatcherObject final : public Counted<IGameInputDispatcher> {
public:
    explicit FakeDispatcherObject(Account& account) : Counted(account) {}
    bool Dispatch(std::uint64_t quotaInMicroseconds) override {
        TheRuntime().Use(account_, [&] { return "Dispatch(" + std::to_string(quotaInMicroseconds) + ")"; });
        ScriptedTesterDispatched();  // a scripted tester's hands, paced by the polls
        TheRuntime().DispatchPending();
        return false;  // nothing left over
    }
};

class FakeGameInputObject final : public Counted<IGameInput> {
public:
    explicit FakeGameInputObject(Account& account) : Counted(account) {}
    std::uint64_t GetCurrentTimestamp() override {
        TheRuntime().Use(account_, "GetCurrentTimestamp");
        return static_cast<std::uint64_t>(TheRuntime().Now());
    }
    GameInputResult GetCurrentReading(GameInputKind inputKind, IGameInputDevice* device,
                                      IGameInputReading** reading) override {
        auto* fakeDevice = static_cast<FakeDeviceObject*>(device);
        TheRuntime().Use(account_, [&] {
            return "GetCurrentReading(" + Hex32(inputKind) + ", " +
                   (device != nullptr ? fakeDevice->Label() : std::string("null")) + ")";
        });
        return TheRuntime().CurrentReading(inputKind, fakeDevice, reading, policy_);
    }
    GameInputResult GetNextReading(IGameInputReading* referenceReading, GameInputKind inputKind,
                                   IGameInputDevice* device, IGameInputReading** reading) override {
        auto* fakeDevice = static_cast<FakeDeviceObject*>(device);
        TheRuntime().Use(account_, [&] {
            return "GetNextReading(" +
                   (referenceReading != nullptr ? static_cast<FakeReadingObject*>(referenceReading)->Label()
                                                : std::string("null")) +
                   ", " + Hex32(inputKind) + ", " + (device != nullptr ? fakeDevice->Label() : std::string("null")) +
                   ")";
        });
        return TheRuntime().NextReading(referenceReading, inputKind, fakeDevice, reading, policy_);
    }
    void GameInputSlot6() override { Unexpected(6); }
    void GameInputSlot7() override { Unexpected(7); }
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
        return TheRuntime().Register(inputKind, context, callbackFunc, callbackToken);
    }
    GameInputResult RegisterSystemButtonCallback(IGameInputDevice* device, GameInputSystemButtons buttonFilter,
                                                 void* context, GameInputSystemButtonCallback callbackFunc,
                                                 GameInputCallbackToken* callbackToken) override {
        auto* fakeDevice = static_cast<FakeDeviceObject*>(device);
        TheRuntime().Use(account_, [&] {
            return "RegisterSystemButtonCallback(" + (device == nullptr ? std::string("null") : fakeDevice->Label()) +
                   ", " + Hex32(buttonFilter) + ", " + (context == nullptr ? "null" : "context") + ", " +
                   (callbackFunc == nullptr ? "null" : "callback") + ")";
        });
        return TheRuntime().RegisterSystemButtons(fakeDevice, buttonFilter, context, callbackFunc, callbackToken,
                                                  &policy_);
    }
    void GameInputSlot10() override { Unexpected(10); }
    void GameInputSlot11() override { Unexpected(11); }
    bool UnregisterCallback(GameInputCallbackToken callbackToken) override {
        TheRuntime().Use(account_, [&] { return "UnregisterCallback(" + std::to_string(callbackToken) + ")"; });
        return TheRuntime().Unregister(callbackToken);
    }
    GameInputResult CreateDispatcher(IGameInputDispatcher** dispatcher) override {
        TheRuntime().Use(account_, "CreateDispatcher");
        return TheRuntime().CreateDispatcher(dispatcher);
    }
    void GameInputSlot14() override { Unexpected(14); }
    void GameInputSlot15() override { Unexpected(15); }
    void SetFocusPolicy(GameInputFocusPolicy policy) override {
        TheRuntime().Use(account_, [&] { return "SetFocusPolicy(" + Hex32(policy) + ")"; });
        policy_ = policy;
    }

private:
    GameInputFocusPolicy policy_ = GameInputDefaultFocusPolicy;  // each object's own
};

}  // namespace

std::uint32_t Runtime::AddRef(Account& account) {
    if (recording_) {
        Record(account.label + ".AddRef");
    }
    return static_cast<std::uint32_t>(++account.held);
}

std::uint32_t Runtime::Release(Account& account) {
    if (recording_) {
        Record(account.label + ".Release");
    }
    if (account.held <= 0) {
        Fault(account.label + " released with no reference held");
        return 0;
    }
    return static_cast<std::uint32_t>(--account.held);
}

Account& Runtime::NewAccount(std::string label, std::int64_t held, bool checkUse) {
    accounts_.push_back(std::make_unique<Account>());
    Account& account = *accounts_.back();
    account.label = std::move(label);
    account.held = held;
    account.checkUse = checkUse;
    return account;
}

std::string& Runtime::NextLabel(const char* kind, int& counter) {
    scratch_ = kind + std::to_string(++counter);
    return scratch_;
}

GameInputResult Runtime::Initialize(const GameInputGuid* iid, void** object) {
    StartScriptedTester(*this);
    Record("GameInputInitialize(" + GuidText(*iid) + ")");
    const GameInputResult result = Result(FakeOperation::GameInputInitialize);
    if (result < 0) {
        return result;
    }
    if (std::memcmp(iid, &kIGameInputId, sizeof *iid) != 0) {
        return kNoInterface;
    }
    Account& account = NewAccount(NextLabel("gameInput", gameInputs_), 1, true);
    *object = static_cast<IGameInput*>(Keep(new FakeGameInputObject(account)));
    return 0;
}

GameInputResult Runtime::CreateDispatcher(IGameInputDispatcher** dispatcher) {
    const GameInputResult result = Result(FakeOperation::CreateDispatcher);
    if (result < 0) {
        return result;
    }
    Account& account = NewAccount(NextLabel("dispatcher", dispatchers_), 1, true);
    *dispatcher = Keep(new FakeDispatcherObject(account));
    return 0;
}

GameInputResult Runtime::Register(GameInputKind kinds, void* context, GameInputDeviceCallback callback,
                                  GameInputCallbackToken* token) {
    const GameInputResult result = Result(FakeOperation::RegisterDeviceCallback);
    if (result < 0) {
        return result;
    }
    const GameInputCallbackToken issued = nextToken_++;
    *token = issued;
    registrations_.push_back({issued, kinds, context, callback, true});
    // Blocking enumeration: every device of its kinds already connected, before returning.
    const Registration registration = registrations_.back();
    const std::vector<FakeDeviceObject*> connected = connected_;
    for (FakeDeviceObject* device : connected) {
        if (Matches(registration, *device)) {
            CallBack(callback, issued, context, device, GameInputDeviceConnected, 0);
        }
    }
    return 0;
}

GameInputResult Runtime::RegisterSystemButtons(FakeDeviceObject* device, GameInputSystemButtons filter, void* context,
                                               GameInputSystemButtonCallback callback, GameInputCallbackToken* token,
                                               const GameInputFocusPolicy* policy) {
    const GameInputResult result = Result(FakeOperation::RegisterSystemButtonCallback);
    if (result < 0) {
        return result;
    }
    // Tokens are counted with the device callbacks': one sequence for the runtime.
    const GameInputCallbackToken issued = nextToken_++;
    *token = issued;
    systemButtonRegistrations_.push_back({issued, device, filter, context, callback, true, policy});
    return 0;
}

bool Runtime::Matches(const Registration& registration, const FakeDeviceObject& device) {
    return (registration.kinds & device.SupportedInput()) != 0;
}

bool Runtime::Unregister(GameInputCallbackToken token) {
    const auto unregister = [&](auto& registrations) {
        for (auto& registration : registrations) {
            if (registration.token == token && registration.active) {
                registration.active = false;
                std::erase_if(pending_, [&](const Pending& p) { return p.token == token; });
                return true;
            }
        }
        return false;
    };
    return unregister(registrations_) || unregister(systemButtonRegistrations_);
}

void Runtime::CallBack(GameInputDeviceCallback callback, GameInputCallbackToken token, void* context,
                       FakeDeviceObject* device, GameInputDeviceStatus current, GameInputDeviceStatus previous) {
    Record("callback(" + device->Label() + ", " + Hex32(current) + ")");
    Account& account = device->account();
    ++account.lent;
    callback(token, context, device, 0, current, previous);
    --account.lent;
}

void Runtime::CallBack(const SystemButtonRegistration& registration, const Pending& event) {
    Record("systemButtonCallback(" + event.device->Label() + ", " + Hex32(event.current) + ")");
    Account& account = event.device->account();
    ++account.lent;
    registration.callback(registration.token, registration.context, event.device, 0, event.current, event.previous);
    --account.lent;
}

IGameInputReading* Runtime::HandOut(FakeReadingObject* reading) {
    ++reading->account().held;  // the runtime's own reference is not counted, as a device's is not
    return reading;
}

GameInputResult Runtime::ReadingResult(const char* call, FakeOperation operation, FakeDeviceObject* device,
                                       GameInputResult FakeDeviceObject::*deviceResult) {
    if (device != nullptr && Unheld(device->account())) {
        Fault(device->Label() + " read by " + call + " with no reference held");
    }
    const GameInputResult result = Result(operation);
    return result >= 0 && device != nullptr ? device->*deviceResult : result;
}

GameInputResult Runtime::CurrentReading(GameInputKind kind, FakeDeviceObject* device, IGameInputReading** reading,
                                       GameInputFocusPolicy policy) {
    const bool sensors = kind == GameInputKindSensors;
    const GameInputResult result =
        ReadingResult("GetCurrentReading", sensors ? FakeOperation::GetCurrentSensorsReading : FakeOperation::GetCurrentReading,
                      device, sensors ? &FakeDeviceObject::sensorsReadingResult : &FakeDeviceObject::readingResult);
    if (result < 0) {
        return result;
    }
    if (device == nullptr) {
        return kNoInterface;
    }
    if (std::find(connected_.begin(), connected_.end(), device) == connected_.end()) {
        return kGameInputDeviceDisconnected;  // a device that left keeps its object, not its readings
    }
    // A kind the device no longer supports has no current reading, though
    // older readings hold it. Of the others, the newest this object's policy reads.
    const std::vector<FakeReadingObject*>& history = device->history;
    if (history.empty() || (kind & history.back()->DeviceKinds()) == 0) {
        return kGameInputReadingNotFound;
    }
    const bool background = ReadsInBackground(policy);
    const auto newest = std::find_if(history.rbegin(), history.rend(), [&](const FakeReadingObject* r) {
        return (r->Kinds() & kind) != 0 && r->ReadableBy(background);
    });
    if (newest == history.rend()) {
        return kGameInputReadingNotFound;
    }
    *reading = HandOut(*newest);
    return 0;
}

GameInputResult Runtime::NextReading(IGameInputReading* reference, GameInputKind kind, FakeDeviceObject* device,
                                     IGameInputReading** next, GameInputFocusPolicy policy) {
    auto* from = static_cast<FakeReadingObject*>(reference);
    if (from != nullptr && Unheld(from->account())) {
        Fault(from->Label() + " passed to GetNextReading with no reference held");
    }
    const GameInputResult result = ReadingResult("GetNextReading", FakeOperation::GetNextReading, device,
                                                 &FakeDeviceObject::nextReadingResult);
    if (result < 0) {
        return result;
    }
    if (device == nullptr || from == nullptr) {
        return kNotImplemented;
    }
    if (&from->Device() != device) {
        return kInvalidArgument;
    }
    // A reading leaves the history once the one after it is older than
    // half a second: a still device makes no readings, and its last one is
    // never pushed out by readings that never came.
    const std::vector<FakeReadingObject*>& history = device->history;
    if (history.empty() || from->Serial() < history.front()->Serial()) {
        return kGameInputReferenceReadingTooOld;
    }
    const bool background = ReadsInBackground(policy);
    auto later = std::upper_bound(history.begin(), history.end(), from->Serial(),
                                  [](std::uint64_t serial, const FakeReadingObject* r) { return serial < r->Serial(); });
    later = std::find_if(later, history.end(), [&](const FakeReadingObject* r) { return r->ReadableBy(background); });
    if (later != history.end() && Now() - static_cast<std::int64_t>((*later)->Timestamp()) > kFakeHistoryMicroseconds) {
        return kGameInputReferenceReadingTooOld;
    }
    for (; later != history.end(); ++later) {
        if ((*later)->ReadableBy(background) && ((*later)->Kinds() & kind) != 0) {
            *next = HandOut(*later);
            return 0;
        }
    }
    return kGameInputReadingNotFound;
}

void Runtime::MakeReadings(FakeDeviceObject& device, Input input) {
    MakeReadings(device, input, focused_ ? ReadBy::All : ReadBy::BackgroundInput, false);
}

void Runtime::MakeReadings(FakeDeviceObject& device, Input input, ReadBy by, bool neutral) {
    constexpr GameInputKind kEvery = ~GameInputKind{0};
    const GameInputKind kinds = device.SupportedInput();
    if (!device.sensorsApart || (kinds & GameInputKindSensors) == 0) {
        MakeReading(device, kEvery, by, neutral);
        return;
    }
    if (input != Input::Sensors && (kinds & ~GameInputKindSensors) != 0) {
        MakeReading(device, ~GameInputKindSensors, by, neutral);
    }
    if (input != Input::Others) MakeReading(device, GameInputKindSensors, by, neutral);
}

void Runtime::MakeReading(FakeDeviceObject& device, GameInputKind holds, ReadBy by, bool neutral) {
    FakeReadingObject* reading = nullptr;
    if (!recording_) {
        // An object that left the history and that the module no longer holds.
        const auto free = std::find_if(device.retired.begin(), device.retired.end(),
                                       [](FakeReadingObject* r) { return r->account().held == 0; });
        if (free != device.retired.end()) {
            reading = *free;
            *free = device.retired.back();
            device.retired.pop_back();
        }
    }
    if (reading == nullptr) {
        Account& account = NewAccount(NextLabel("reading", readings_), 0, true);
        reading = Keep(new FakeReadingObject(account, device));
    }
    reading->Take(++serial_, static_cast<std::uint64_t>(Now()), results_, holds, by);
    if (neutral) reading->Neutralize();
    device.history.push_back(reading);
    if (!recording_ && device.history.size() > kFakeQuietHistory) {
        const auto leaving = device.history.begin() + static_cast<std::ptrdiff_t>(device.history.size() - kFakeQuietHistory);
        device.retired.insert(device.retired.end(), device.history.begin(), leaving);
        device.history.erase(device.history.begin(), leaving);
    }
}

void Runtime::Notify(FakeDeviceObject* device, GameInputDeviceStatus current, GameInputDeviceStatus previous) {
    for (const Registration& registration : registrations_) {
        if (registration.active && Matches(registration, *device)) {
            pending_.push_back({registration.token, device, current, previous});
        }
    }
}

GameInputSystemButtons Runtime::Heard(const SystemButtonRegistration& registration) const {
    if (focused_) return registration.filter;
    const GameInputFocusPolicy policy = *registration.policy;
    return registration.filter & (((policy & GameInputEnableBackgroundGuideButton) ? GameInputSystemButtonGuide : 0) |
                                  ((policy & GameInputEnableBackgroundShareButton) ? GameInputSystemButtonShare : 0));
}

void Runtime::NotifySystemButtons(FakeDeviceObject* device, GameInputSystemButtons current,
                                  GameInputSystemButtons previous) {
    for (const SystemButtonRegistration& registration : systemButtonRegistrations_) {
        const bool forDevice = registration.device == nullptr || registration.device == device;
        if (registration.active && forDevice && ((current ^ previous) & Heard(registration)) != 0) {
            pending_.push_back({registration.token, device, current, previous, true});
        }
    }
}

void Runtime::SetFocus(bool hasFocus) {
    if (hasFocus == focused_) return;
    // What each registration hears only while the process has the focus.
    std::vector<GameInputSystemButtons> focusOnly;
    focused_ = false;
    for (const SystemButtonRegistration& registration : systemButtonRegistrations_) {
        focusOnly.push_back(registration.filter & ~Heard(registration));
    }
    focused_ = hasFocus;
    for (FakeDeviceObject* device : connected_) {
        if (device->history.empty()) continue;
        // At the loss the default policy reads the device at rest; at the
        // return as it is, which background input has read all along.
        MakeReadings(*device, Input::All, ReadBy::DefaultPolicy, !hasFocus);
        // A held system button comes up at the loss, and goes down again at
        // the return, to a callback that does not hear it in the background.
        const GameInputSystemButtons held = device->systemButtons;
        for (std::size_t at = 0; at < systemButtonRegistrations_.size(); ++at) {
            const SystemButtonRegistration& registration = systemButtonRegistrations_[at];
            const bool forDevice = registration.device == nullptr || registration.device == device;
            if (!registration.active || !forDevice || (held & focusOnly[at]) == 0) continue;
            const GameInputSystemButtons without = held & ~focusOnly[at];
            pending_.push_back({registration.token, device, hasFocus ? held : without, hasFocus ? without : held, true});
        }
    }
}

void Runtime::DispatchPending() {
    if (pending_.empty()) {
        return;  // an empty deque still allocates: a quiet poll must not
    }
    // Callbacks queued while dispatching wait for the next Dispatch.
    std::deque<Pending> due;
    due.swap(pending_);
    while (!due.empty()) {
        const Pending event = due.front();
        due.pop_front();
        if (event.systemButtons) {
            for (const SystemButtonRegistration& registration : systemButtonRegistrations_) {
                if (registration.token == event.token && registration.active) CallBack(registration, event);
            }
            continue;
        }
        for (const Registration& registration : registrations_) {
            if (registration.token == event.token && registration.active) {
                CallBack(registration.callback, registration.token, registration.context, event.device,
                         event.current, event.previous);
            }
        }
    }
}

void Runtime::Rumbled(const FakeDeviceObject& device, const GameInputRumbleParams& state) {
    // A device of an earlier Reset is no longer in the listener's view.
    if (rumbleListener_ != nullptr && Current(device)) {
        rumbleListener_(rumbleContext_, device.Handle(), state);
    }
}

void Runtime::Reset() {
    for (auto& account : accounts_) {
        account->counts = false;
    }
    firstDevice_ = devices_.size();
    connected_.clear();
    registrations_.clear();
    systemButtonRegistrations_.clear();
    pending_.clear();
    calls_.clear();
    faults_.clear();
    for (GameInputResult& result : results_) {
        result = 0;
    }
    nextToken_ = 1;
    gameInputs_ = dispatchers_ = readings_ = 0;
    recording_ = true;
    focused_ = true;
    rumbleListener_ = nullptr;
    rumbleContext_ = nullptr;
}

void Runtime::Discard() {
    Reset();
    others_.clear();
    devices_.clear();
    accounts_.clear();  // after the objects, which refer to their accounts
    firstDevice_ = 0;
}

Runtime& TheRuntime() {
    static Runtime* runtime = new Runtime;  // lives as long as the objects it handed out
    return *runtime;
}

}  // namespace standin
