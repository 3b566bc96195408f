// The readable form of the page's "input-update" reports: at 60 a second the
// full JSON would drown what happens, so a pad's first report is shown in
// full and after that one short line per change ("pad 0 A down",
// "pad 0 left stick 0.50 -0.25", "pad 1 RT 0.40", "pad 2 wheel -0.50",
// "pad 3 hat up"). In frame reports each frame's presses, releases and hat
// changes are shown at the frame's own time, before the current state's
// changes at the report's, and lost frames as "pad 0 frames lost". A pad's
// motion shows where it starts, stops or turns ("pad 1 turning 0.00 -3.14
// 0.00 rad/s"), in frame reports with how far it turned once it stops
// ("pad 1 turned 0.00 -1.57 0.00 rad"), and its tilt and orientation where
// they turn and come to rest.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A line and the scenario time it is shown at, in milliseconds.
struct TimedLine {
    double timeMs;
    std::string text;
};

class ReportChanges {
public:
    // `live`: what only a real device can tell is shown too. A generic
    // controller's axis lines also give the value GameInput gave (0 to 1 as
    // it is believed to), which the report's 2v - 1 to two decimals hides;
    // and in frame reports each frame has a line of its own ("pad 0 frame")
    // and a newer current reading that changes nothing one too ("pad 0
    // unchanged reading"), so that how often a pad makes readings shows;
    // and after a pad's first extended report, which motion sensors its
    // reports show ("pad 0 sensors accelerometer gyroscope", or "none").
    explicit ReportChanges(bool live = false) : live_(live) {}

    // The lines for one report's JSON text, received at `timeMs`, in time
    // order, none when nothing changed; no value for a text that is not a
    // report of a known layout (it is then best shown as it is). A frame's
    // time is `timeMs` less the report's "now" less the frame's timestamp.
    // Members of a pad other than "axes", "buttons", "id", "index", "motion"
    // and those of frames are shown, as JSON, when they change.
    std::optional<std::vector<TimedLine>> Lines(const std::string& report, double timeMs);

    // The page heard that this index is free: whatever comes there next is a
    // new pad, shown in full.
    void Forget(double index);

    // Where a control's values come from in the report.
    enum class Source {
        Stick,    // two axes from `first`
        Axis,     // one axis
        Trigger,  // the value of button `first`
        Hat,      // one axis in the browser's encoding of a hat, shown as its direction
    };
    struct Layout;  // the names of a kind of controller's buttons and controls

private:
    // A stick, an axis, a trigger or a hat as the reports go by.
    struct Control {
        std::string name;
        Source source = Source::Axis;
        std::size_t first = 0;
        bool gameInputAxis = false;  // a generic controller's: GameInput's value v, reported as 2v - 1
        std::vector<double> shown;      // as last printed
        std::vector<double> last;       // in the previous report
        std::vector<double> move;       // its last move longer than the noise; none after a rest
        std::vector<double> restingAt;  // where its current stillness began
        int stillReports = 0;           // reports in a row within the noise of `restingAt`
        // Along each axis: the direction of travel (-1, 0 before any, +1), the
        // farthest value reached that way and the control's values then.
        std::vector<int> direction;
        std::vector<double> farthest;
        std::vector<std::vector<double>> farthestAt;
        double noise = 0.0;    // moves up to this are noise
        std::string unit;      // after its values: " rad/s"
    };
    // A pad's motion as the reports go by: its controls once a report has
    // read them, and the radians turned since it started turning.
    struct Motion {
        bool null = false;  // the last report's "motion" was null
        bool sensorsShown = false;
        std::optional<Control> turning;
        std::optional<Control> tilt;
        std::optional<Control> orientation;
        std::vector<double> turned;
    };
    struct Pad {
        std::string shape;  // its kind and counts: a pad of another shape at its index is new
        nlohmann::json last;  // the previous report
        std::vector<std::string> buttons;  // the buttons' names
        std::vector<bool> inReadings;  // for each, whether readings hold it (the home button not)
        std::vector<bool> pressed;  // each button as last shown
        std::vector<Control> controls;
        Motion motion;
    };

    static Control NewControl(std::string name, Source source, std::size_t first, bool gameInputAxis,
                              const nlohmann::json& report);
    static Control NewControl(std::string name, Source source, std::size_t first, bool gameInputAxis,
                              const std::vector<double>& values);
    static Pad NewPad(const Layout* layout, const std::string& shape, const nlohmann::json& report);
    void Follow(Control& control, const std::vector<double>& now, const std::string& pad,
                std::vector<std::string>& lines) const;
    // The lines of one state of a known pad (a frame, or its current state):
    // its buttons, then its controls. A frame's sticks, triggers and axes are
    // followed at the reports alone, so that a motion shows as its ends and
    // turns, not as every reading on its way; its hats, as its buttons, at
    // every change; its home button, which no reading holds, at the reports
    // alone too.
    void Changes(Pad& state, const nlohmann::json& pad, bool frame, const std::string& name,
                 std::vector<std::string>& lines) const;
    // The lines of a report's "motion", none for a pad without it.
    // The first report of a pad makes its motion's controls and, live, says
    // which sensors it has, but shows no change.
    void MotionChanges(Motion& motion, const nlohmann::json& pad, bool first, const std::string& name,
                       std::vector<std::string>& lines) const;

    bool live_;
    std::map<double, Pad> pads_;
};
