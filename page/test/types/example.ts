// A game's use of the companion, compiled with `tsc --noEmit --strict`
// against gamepads.d.ts, with noUncheckedIndexedAccess and
// exactOptionalPropertyTypes on (tsconfig.json), as strict projects have
// them. The @ts-expect-error lines must stay errors.
import {
  connectGamepads,
  type ControllerKind,
  type FaceStyle,
  type GamepadConnectionEvent,
  type GamepadRawInputEvent,
  type GamepadSnapshot,
  type GamepadTransport,
  type MessageParameter,
  type VibrationResult,
} from "zarvel-gameinput-page";
import { hostTransport, type HostPageApi } from "zarvel-gameinput-page/host-transport.js";
import { createReplay, parseRecording, type RecordingLine } from "zarvel-gameinput-page/replay.js";

declare const hostApi: {
  postMessage(component: string, id: string, asyncId: number, params: { type: string; value: MessageParameter }[]): void;
};

const transport: GamepadTransport = {
  request(id, params = []) {
    hostApi.postMessage("zarvel-gameinput", id, 1, params.map((value) => ({ type: typeof value, value })));
    return Promise.resolve({ isOk: true });
  },
  post(id) {
    hostApi.postMessage("zarvel-gameinput", id, -1, []);
  },
  listen(handler) {
    handler("input-update", { data: '{"gamepads":[]}' });
    return () => {};
  },
};

const gamepads = connectGamepads(transport, { now: () => 0 });
gamepads.install();

gamepads.addEventListener("gamepadconnected", (event: GamepadConnectionEvent) => {
  const pad: GamepadSnapshot = event.gamepad;
  console.log(pad.id, pad.index, pad.buttons.length);
});

async function frame(): Promise<void> {
  await gamepads.ready;
  for (const pad of gamepads.getGamepads()) {
    if (pad === null) continue;
    const jump: boolean = pad.buttons[0]?.pressed ?? false;
    const steer: number = pad.axes[0] ?? 0;
    const home: number = pad.buttons[16]?.value ?? 0;
    console.log(jump, steer, home, pad.mapping);
    const actuator = pad.vibrationActuator;
    if (actuator !== null && actuator.effects.includes("dual-rumble")) {
      const result: VibrationResult = await actuator.playEffect("dual-rumble", { duration: 100, strongMagnitude: 1, weakMagnitude: undefined });
      console.log(result, await actuator.reset());
    }
    // @ts-expect-error the actuator may be null
    pad.vibrationActuator.reset();
    // @ts-expect-error only the two effect types exist
    void actuator?.playEffect("sine-wave");
    // @ts-expect-error snapshots are read-only
    pad.axes[0] = 1;

    // What is printed on the buttons, for the game's prompts.
    const label: string = pad.zarvelLabels[0] ?? "";
    const style: FaceStyle = pad.zarvelFaceStyle;
    console.log(label, style === "playstation" ? "icons" : "letters");
    // @ts-expect-error the labels are read-only
    pad.zarvelLabels[0] = "A";
    // @ts-expect-error the styles are these three and ""
    if (pad.zarvelFaceStyle === "sony") console.log(label);

    const kind: ControllerKind = pad.zarvelKind;
    if (pad.zarvelKind === "racing-wheel") {
      const unmapped: "" = pad.mapping;
      const unstyled: "" = pad.zarvelFaceStyle;
      console.log(unstyled);
      const [wheel, throttle, brake] = pad.axes;
      console.log(kind, unmapped, wheel, throttle, brake, pad.buttons.length);
    } else if (pad.mapping === "standard") {
      const gamepad: "gamepad" = pad.zarvelKind;
      console.log(gamepad);
    }
    // @ts-expect-error the kinds are these five
    if (pad.zarvelKind === "wheel") console.log(pad.id);
    // @ts-expect-error a gamepad has the standard mapping
    const wrong: GamepadSnapshot = { ...pad, zarvelKind: "gamepad", mapping: "" };
    console.log(wrong);
  }
}
void frame();

// @ts-expect-error an event type the companion does not send
gamepads.addEventListener("gamepadbuttondown", () => {});

// Every tap, with inputFrames: each press at its own time.
const framed = connectGamepads(transport, { inputFrames: true });
framed.addEventListener("gamepadrawinputchanged", (event: GamepadRawInputEvent) => {
  const ago: number = performance.now() - event.gamepad.timestamp;
  for (const button of event.buttonsPressed) console.log(event.gamepad.index, button, ago, event.zarvelFramesLost);
  // @ts-expect-error the lists are read-only
  event.buttonsPressed.push(1);
});
// On window too, once installed: the same event, typed without a cast.
window.addEventListener("gamepadrawinputchanged", (event) => {
  const pressed: readonly number[] = event.buttonsPressed;
  const kind: ControllerKind = event.gamepad.zarvelKind;
  console.log(pressed, kind, event.zarvelFramesLost);
  // @ts-expect-error the lists are read-only
  event.buttonsReleased.push(1);
});
// @ts-expect-error a connection event has no lists of changes
framed.addEventListener("gamepadconnected", (event: GamepadRawInputEvent) => console.log(event.axesChanged));
// @ts-expect-error inputFrames is a Boolean
connectGamepads(transport, { inputFrames: 1 });
// Input while another window has the focus, with every frame.
connectGamepads(transport, { backgroundInput: true, inputFrames: true }).close();
// @ts-expect-error backgroundInput is a Boolean
connectGamepads(transport, { backgroundInput: "yes" });
gamepads.close();

// navigator.getGamepads() after install(): the browser's Gamepad, with the
// companion's members, which the browser's own pads lack.
connectGamepads(transport, { initTimeout: 5000, inputFrames: undefined }).install();
const first: ControllerKind | undefined = navigator.getGamepads()[0]?.zarvelKind;
const labels: readonly string[] | undefined = navigator.getGamepads()[0]?.zarvelLabels;
const faces: FaceStyle | undefined = navigator.getGamepads()[0]?.zarvelFaceStyle;
console.log(first, labels, faces);
// @ts-expect-error the browser's own pads have no kind
const sure: ControllerKind = navigator.getGamepads()[0]!.zarvelKind;
// @ts-expect-error the kinds are these five
if (navigator.getGamepads()[1]?.zarvelKind === "wheel") console.log(sure);
// @ts-expect-error initTimeout is milliseconds
connectGamepads(transport, { initTimeout: "3s" });

// The replay, from the package's second entry.
const replay = createReplay(parseRecording('{"t":0,"kind":"log"}'), { onLine: (line: RecordingLine) => console.log(line.t) });
const replayed: GamepadTransport = replay.transport;
void replay.advanceTo(replay.end).then(() => console.log(replay.done, replay.time, replayed));

// The host adapter, from the package's own entry for it.
declare const pageApi: HostPageApi;
const overHost: GamepadTransport = hostTransport(pageApi);
// @ts-expect-error the adapter needs the host's page API
hostTransport({});
connectGamepads(overHost).close();
