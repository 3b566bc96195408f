// A reference model of what the host, the page and GameInput see when the
// module is driven by a sequence of steps. It is written from the module's
// contract, not from its code: registry entries in order with their indices
// and reported flags, the log lines, the replies and events, and the
// references held on GameInput objects. It also stands in for the GameInput
// stand-in's side (connections, pending callbacks, tokens, object labels), so
// that it can say which GameInput calls come, in order.
#pragma once

#include "steps.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class Model {
public:
    explicit Model(const std::vector<PoolDevice>& devices);

    void Load();  // WrapperExtInit
    void Apply(const Step& step);

    // The host's calls (as Describe gives them) and GameInput's calls (as
    // "GameInput: ..."), in the order they happened, since the last take.
    std::vector<std::string> TakeTranscript();
    // As the stand-in's HeldReferences gives them.
    std::string HeldReferences() const;
    // Every pad rumbling, as RumbleText gives them.
    std::string RumblingPads() const;

private:
    // One of a device's readings, as the stand-in makes them: its states,
    // kinds and scripted answers then, and its time.
    struct Reading {
        std::string label;
        PadState state;
        GameInputKind kinds;
        std::array<bool, kFakeOperationCount> answers;
        std::int64_t timestamp;
    };
    struct Device {
        std::string label;
        std::string idText;
        const char* name = nullptr;
        PadState state;
        int usbIds = 0;
        GameInputResult infoResult = 0;
        GameInputResult readingResult = 0;
        GameInputResult nextReadingResult = 0;
        // Whether each typed state call (by FakeOperation) may answer.
        std::array<bool, kFakeOperationCount> answers = {};
        std::uint32_t motors = 0;
        GameInputKind kinds = GameInputKindGamepad;
        Motors rumble{};  // the last state the module set
        int gamepadInfo = 0;  // index into kGamepadInfos
        std::optional<GameInputSystemButtons> supportedSystemButtons{};  // none set: the guide for a gamepad
        GameInputSystemButtons systemButtons = 0;  // held down now
        GameInputSystemButtons systemButtonsTold = 0;  // as the stand-in last reported them
        // From its first connection on: one at it, then one at every change
        // of its state or kinds.
        std::vector<Reading> readings;
    };
    // A pad's effect: none, waiting for its start, or rumbling until `dueAt`.
    struct Effect {
        enum Phase { None, Waiting, Playing } phase = None;
        std::uint64_t asyncIdBits = 0;
        std::int64_t dueAt = 0;
        std::int64_t duration = 0;
        Motors motors{};
    };
    // What a device is, decided when it connects.
    enum class Kind { Gamepad, RacingWheel, FlightStick, ArcadeStick, Controller };
    struct Entry {
        std::size_t device;  // the object whose reference the entry holds
        std::string idText;
        std::string displayName;
        int usbIds;  // as the device had them when it connected
        std::int32_t index;
        bool reported;
        std::uint32_t motors = 0;
        Effect effect{};
        Kind kind = Kind::Gamepad;
        // A gamepad's home button as its callbacks told it, and its paddles
        // and labels as its gamepad info had them when it connected.
        bool guideDown = false;
        bool guideLatched = false;
        bool paddles = false;
        std::vector<std::string> labels{};  // 21 texts, by position
        // In frame reports, the reading the last report showed (an index into
        // its device's readings), held until the next one replaces it.
        std::optional<std::size_t> lastReading{};
    };
    // A device callback with its status, or a system-button one with the buttons held.
    struct Pending {
        std::uint64_t token;
        std::size_t device;
        std::uint32_t status;
        bool systemButtons = false;
    };
    struct Account {
        std::string label;
        int held;
    };

    void Init(const Step& step);
    void RunDue();
    void EndEffect(Entry& entry, const char* result);
    void EndAll();
    void PlayEffect(const Step& step);
    void ResetEffects(const Step& step);
    void StartEffect(Entry& entry);
    void SetRumble(std::size_t device, const Motors& motors);
    void SendEffectReply(const char* result, std::uint64_t asyncIdBits);
    // One rule for a poll and an effect: a pad a poll would read can rumble,
    // and both need GameInput and its dispatcher, however "init" ended.
    bool InputReadable() const { return gameInput_ && dispatcher_; }
    Entry* EntryWithIndex(double index);
    void Poll();
    void StopInput();
    void DeviceChange(std::size_t device, GameInputDeviceStatus status);
    // As a disconnection takes an entry out; the entry after it.
    std::vector<Entry>::iterator Remove(std::vector<Entry>::iterator entry);
    void SystemButtonsChange(std::size_t device, GameInputSystemButtons buttons);
    void SetSystemButtons(std::size_t device, GameInputSystemButtons buttons);
    void TellSystemButtons(std::size_t device);
    // The gamepad info the stand-in hands out for the device now; null for none.
    const GameInputGamepadInfo* GamepadInfoOf(const Device& device) const;
    GameInputSystemButtons SupportedSystemButtons(const Device& device) const;
    void Notify(std::size_t device, GameInputDeviceStatus status);
    std::int32_t LowestFreeIndex() const;
    // One pad's frames in a frame report, as a JSON array, walked from its
    // last reading to its current one; *lost whether frames were lost.
    std::string Frames(const Entry& entry, std::size_t current, bool* lost);
    void DropLastReading(Entry& entry);
    void MakeReading(Device& device);
    // A reading's "axes" and "buttons" members for the entry's kind, as the
    // stand-in answers its calls, which are recorded; none when its typed
    // state call answered false, whose name is then in *failedCall.
    std::optional<std::string> Controls(const Entry& entry, const Reading& reading, std::string* failedCall);
    // A gamepad's home button is the entry's, the same in every reading.
    std::string GamepadControls(const Entry& entry, const PadState& state) const;
    // Everything after "buttons" (and a frame report's frames): in frame
    // reports with the current reading's time.
    std::string Description(const Entry& entry, std::optional<std::int64_t> timestamp = std::nullopt) const;

    void Log(int level, const std::string& text);
    void SendReply(bool isOk, std::uint64_t asyncIdBits);
    void SendNumberEvent(const char* id, const char* name, double value);
    void SendStringEvent(const char* id, const char* name, const std::string& text);
    void GameInputCall(const std::string& call);
    int& Held(const std::string& label);

    std::vector<Device> devices_;
    std::vector<Account> accounts_;  // in the order the stand-in made them
    std::vector<std::string> transcript_;

    // The stand-in's side.
    std::vector<std::size_t> connected_;
    std::vector<std::uint64_t> activeTokens_;
    std::map<std::uint64_t, GameInputKind> tokenKinds_;  // each registration's filter
    std::vector<std::uint64_t> activeSystemTokens_;  // system-button registrations, all for the guide
    std::deque<Pending> pending_;
    std::uint64_t nextToken_ = 1;
    int gameInputs_ = 0;
    int dispatchers_ = 0;
    int readings_ = 0;

    // The module's side.
    std::optional<std::string> gameInput_;
    std::optional<std::string> dispatcher_;
    std::uint64_t deviceCallbackToken_ = 0;
    std::uint64_t systemButtonToken_ = 0;  // 0: none registered
    std::vector<Entry> registry_;
    // While a registration enumerates: the devices it announced so far, and
    // those announced under the id of an entry whose own object it had not.
    std::optional<std::set<std::size_t>> enumerationAnnounced_;
    std::vector<std::size_t> announcedAgain_;
    std::int64_t now_ = 0;  // the driven clock, microseconds
    // What the last "init" asked for, until Shutdown.
    enum class Form { Plain, Extended, Frames } form_ = Form::Plain;
    bool Extended() const { return form_ != Form::Plain; }
};

// The text form of a name in the report: each malformed UTF-8 sequence (its
// longest valid beginning, or one byte) becomes U+FFFD, then JSON escaping.
std::string JsonStringText(const std::string& bytes);
