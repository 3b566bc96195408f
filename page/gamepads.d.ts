// Types of gamepads.js, the page side of the zarvel-gameinput module.

/** A parameter of a message the page sends: Boolean, Number or String. */
export type MessageParameter = boolean | number | string;

/** How the companion reaches the module through the host's page API. */
export interface GamepadTransport {
  /** Sends a message with its positional parameters; resolves with the reply's parameters by name. */
  request(id: string, params?: readonly MessageParameter[]): Promise<Record<string, unknown>>;
  /** Sends a message that gets no reply. */
  post(id: string): void;
  /** Calls `handler` for every event the module sends; may return a function that stops it. */
  listen(handler: (id: string, params: Record<string, unknown>) => void): (() => void) | void;
}

export interface ConnectOptions {
  /**
   * Milliseconds to wait for the module's answer to "init" (3000 when left
   * out; Infinity waits for ever). When none comes in time, `ready` rejects
   * with a "TimeoutError" DOMException, the console says why once, the
   * browser's own gamepads stay, and an answer after that is ignored.
   * Anything but a number from 0 on throws a TypeError.
   */
  initTimeout?: number | undefined;
  /**
   * Asks for every input frame (an "init" of [true, true]): the module then
   * reports, with each pad, every state it went through since the last
   * poll, each with its own time, and the companion dispatches a
   * "gamepadrawinputchanged" event (GamepadRawInputEvent) for each change,
   * so no tap shorter than a frame is lost. False when left out: no such
   * event. Anything but a Boolean throws a TypeError.
   */
  inputFrames?: boolean | undefined;
  /**
   * Asks for input while the game's window does not have the focus (a third
   * true in "init": [true, false, true], or [true, true, true] with
   * `inputFrames`): pads keep reporting while another window is in front,
   * as a browser keeps updating a visible page. False when left out:
   * GameInput's default, under which pads read at rest while another
   * window has the focus. The guide button stays the system's either way.
   * Polls follow the page's animation frames, so a hidden (minimised) page
   * polls nothing with or without it. Anything but a Boolean throws a
   * TypeError.
   */
  backgroundInput?: boolean | undefined;
  /** Replaces requestAnimationFrame for polling. */
  schedule?: ((callback: (time: number) => void) => unknown) | undefined;
  /** Replaces performance.now as the page's clock: the pads' timestamps are on it. */
  now?: (() => number) | undefined;
}

export interface GamepadButtonSnapshot {
  readonly pressed: boolean;
  readonly touched: boolean;
  readonly value: number;
}

export type VibrationEffectType = "dual-rumble" | "trigger-rumble";

/**
 * The W3C GamepadEffectParameters; a member left out counts as 0. Every
 * member must be a finite number, and the magnitudes the type uses must lie
 * in 0..1, or playEffect rejects with a TypeError naming the member.
 */
export interface VibrationEffectParameters {
  /** Milliseconds; the module clamps it to 0..5000. */
  duration?: number | undefined;
  /** Milliseconds before the effect starts; clamped to 0..5000. */
  startDelay?: number | undefined;
  /** 0..1, the low-frequency motor. */
  strongMagnitude?: number | undefined;
  /** 0..1, the high-frequency motor. */
  weakMagnitude?: number | undefined;
  /** 0..1, the left trigger's motor ("trigger-rumble" only; a "dual-rumble" sends 0). */
  leftTrigger?: number | undefined;
  /** 0..1, the right trigger's motor ("trigger-rumble" only; a "dual-rumble" sends 0). */
  rightTrigger?: number | undefined;
}

export type VibrationResult = "complete" | "preempted";

/**
 * The W3C GamepadHapticActuator of one connected pad, shared by its
 * snapshots for as long as the pad stays connected.
 */
export interface VibrationActuator {
  /** What the pad's latest report lists; frozen. */
  readonly effects: readonly VibrationEffectType[];
  readonly type: "dual-rumble";
  /**
   * Resolves when the effect ends ("complete") or something ends it first
   * ("preempted"). Rejects at once, sending nothing, with a TypeError for a
   * type that is no effect type or a bad member, a NotSupportedError for a
   * type `effects` does not list, and an InvalidStateError once the pad has
   * left; later with a TypeError when the module answers
   * "invalid-parameter", and with what the transport's request rejects with
   * (a replay: a "NotSupportedError" DOMException for an effect its
   * recording never answers).
   */
  playEffect(type: VibrationEffectType, params?: VibrationEffectParameters): Promise<VibrationResult>;
  /** Stops the pad's effect; resolves "complete". */
  reset(): Promise<VibrationResult>;
}

/**
 * What GameInput calls the controller. Each kind but "controller" has a
 * fixed layout of axes and buttons (docs/reference.md lists them); a "controller"
 * (a plain joystick, a button box) has its own.
 */
export type ControllerKind = "gamepad" | "racing-wheel" | "flight-stick" | "arcade-stick" | "controller";

/**
 * The family a gamepad's labels name: "xbox" when its bottom face button
 * (0) is labelled "A" and the right one (1) "B", "playstation" when the
 * bottom one is "Cross", "nintendo" when it is "B" and the right one "A",
 * "" otherwise (no labels, other labels, other kinds of controller).
 */
export type FaceStyle = "xbox" | "playstation" | "nintendo" | "";

/**
 * The companion's own members of a pad, beside the W3C Gamepad's (hence the
 * prefix): the browser's own pads have none of them.
 */
export interface ZarvelGamepadMembers {
  /** The kind of controller. */
  readonly zarvelKind: ControllerKind;
  /**
   * What is printed on each button, one text per button (as long as
   * `buttons`), read by the module when the pad connects: "A", "Cross",
   * "LB", "L1", "View", "Options", "Up", "P1", ... "" where it is not
   * known: a button without a label field (the triggers, the home button),
   * a button the companion adds, a module from before labels, and every
   * button of a controller that is no gamepad. Frozen.
   */
  readonly zarvelLabels: readonly string[];
  /** The family the labels of the two lower face buttons name. */
  readonly zarvelFaceStyle: FaceStyle;
}

declare global {
  /**
   * What navigator.getGamepads() gives: once install() has put the
   * companion's pads behind it, they have the zarvel… members; the
   * browser's own pads (before the switch, or when the module is not there)
   * do not, so each is optional here.
   */
  interface Gamepad extends Partial<ZarvelGamepadMembers> {}
}

/** The members every snapshot has, shaped like the W3C Gamepad. */
export interface GamepadSnapshotMembers extends ZarvelGamepadMembers {
  /**
   * The display name ("Unknown Gamepad" when it has none), with vendor and
   * product as Chrome writes them when the module reports them:
   * "Name (STANDARD GAMEPAD Vendor: 045e Product: 0b12)" for a gamepad,
   * "Name (Vendor: 046d Product: c262)" for other controllers.
   */
  readonly id: string;
  readonly index: number;
  readonly connected: boolean;
  /**
   * On the page's clock (performance.now unless `now` is given), in ms: the
   * arrival of the report that changed the pad; with `inputFrames`, the
   * time of the state it shows (a frame's own time, in an event).
   */
  readonly timestamp: number;
  readonly mapping: "standard" | "";
  readonly axes: readonly number[];
  readonly buttons: readonly GamepadButtonSnapshot[];
  /** null while the pad's report lists no effects (a pad without rumble motors). */
  readonly vibrationActuator: VibrationActuator | null;
}

/** A gamepad: the standard mapping. */
export interface StandardGamepadSnapshot extends GamepadSnapshotMembers {
  readonly mapping: "standard";
  readonly zarvelKind: "gamepad";
  /** Left X, left Y, right X, right Y; Y points down. */
  readonly axes: readonly number[];
  /**
   * The 17 of the standard mapping, the home button (16) pressed while the
   * guide button is down (never, with a module from before the home button,
   * which reports 16 and the companion adds it). A pad with paddles has them
   * as 17 to 20 (P1 to P4, an Elite pad's order); Sony's and Nintendo's pads
   * without paddles have an 18th, never pressed, as in Chrome.
   */
  readonly buttons: readonly GamepadButtonSnapshot[];
}

/**
 * Any other controller, as the browser gives a pad without a standard
 * mapping: its own axes and buttons, in its kind's layout.
 */
export interface ControllerSnapshot extends GamepadSnapshotMembers {
  readonly mapping: "";
  readonly zarvelKind: Exclude<ControllerKind, "gamepad">;
  /**
   * "racing-wheel": wheel (-1..1), throttle, brake, clutch, handbrake (0..1).
   * "flight-stick": roll, pitch, yaw, throttle, hat. "arcade-stick": none.
   * "controller": its axes (-1..1), then one hat axis per switch; at most 16.
   * A hat is up -1, clockwise in steps of 2/7 to up-left 1, centred 9/7.
   */
  readonly axes: readonly number[];
  /**
   * As many as the controller reports (a "controller" at most 32), in its
   * kind's layout; nothing added.
   */
  readonly buttons: readonly GamepadButtonSnapshot[];
  /** Only gamepads have labels: here "" for every button. */
  readonly zarvelLabels: readonly string[];
  readonly zarvelFaceStyle: "";
}

/**
 * A frozen snapshot shaped like the W3C Gamepad; `zarvelKind` (or
 * `mapping`) tells a gamepad from other controllers.
 */
export type GamepadSnapshot = StandardGamepadSnapshot | ControllerSnapshot;

/** A GamepadEvent in the browser; its `gamepad` is the companion's snapshot. */
export interface GamepadConnectionEvent extends Event {
  readonly gamepad: GamepadSnapshot;
}

export type GamepadEventType = "gamepadconnected" | "gamepaddisconnected";

/**
 * "gamepadrawinputchanged", with `inputFrames`: one change of one pad, an
 * input frame or its current state. The browser's GamepadRawInputChangeEvent
 * where it has one (Chromium behind its GamepadRawInputChangeEvent feature),
 * otherwise a GamepadEvent with the same members. The index lists compare
 * the pad's state with the one before it.
 */
export interface GamepadRawInputEvent extends Event {
  /** The pad in that state, at that state's time; frozen. */
  readonly gamepad: GamepadSnapshot;
  readonly axesChanged: readonly number[];
  /** Every button whose value changed, a digital press included. */
  readonly buttonsValueChanged: readonly number[];
  readonly buttonsPressed: readonly number[];
  readonly buttonsReleased: readonly number[];
  /** Always empty: no pad of the module reports touches. */
  readonly touchesChanged: readonly number[];
  /**
   * True on the pad's first event after some of its frames were lost (the
   * page stalled past what GameInput keeps, or more than a report holds).
   */
  readonly zarvelFramesLost: boolean;
}

declare global {
  /** Once install() has switched, window hears the companion's gamepadrawinputchanged. */
  interface WindowEventMap {
    gamepadrawinputchanged: GamepadRawInputEvent;
  }
}

export interface GamepadConnection {
  /**
   * Resolves once "init" answered isOk true. Rejects with an Error when
   * GameInput could not be started ("init" answered isOk false) or the
   * answer was not the module's, with an Error whose `cause` is the
   * transport's own error when its request rejected or threw, and with a
   * "TimeoutError" DOMException when no answer came within `initTimeout`.
   * The page then keeps the browser's own navigator.getGamepads() and
   * gamepad events, the console has said why once, and this connection
   * stays failed: a new connectGamepads tries again. A rejection nobody
   * awaits is not reported again as unhandled.
   */
  readonly ready: Promise<void>;
  /**
   * Indexed by the pads' index; null where no pad is. As many places as the
   * browser's own getGamepads() has (at least 4), more for a higher index.
   */
  getGamepads(): (GamepadSnapshot | null)[];
  addEventListener(
    type: GamepadEventType,
    listener: (event: GamepadConnectionEvent) => void,
    options?: boolean | AddEventListenerOptions,
  ): void;
  /**
   * With `inputFrames`: for every report, each pad the page already has
   * gets one event for each of its frames that changed something, oldest
   * first, then one for its current state when that changed, while
   * getGamepads() still shows the report before; then getGamepads() shows
   * the report, then gamepadconnected announces the pads new in it (a
   * pad's first state is where its events start from).
   */
  addEventListener(
    type: "gamepadrawinputchanged",
    listener: (event: GamepadRawInputEvent) => void,
    options?: boolean | AddEventListenerOptions,
  ): void;
  removeEventListener(
    type: GamepadEventType,
    listener: (event: GamepadConnectionEvent) => void,
    options?: boolean | EventListenerOptions,
  ): void;
  removeEventListener(
    type: "gamepadrawinputchanged",
    listener: (event: GamepadRawInputEvent) => void,
    options?: boolean | EventListenerOptions,
  ): void;
  /**
   * Puts the pads behind navigator.getGamepads() and the events on window
   * (gamepadrawinputchanged too), holding back the browser's own gamepad
   * events meanwhile, from the
   * first report after "init" succeeded: until then both stay the
   * browser's. At the switch window hears each pad the browser showed
   * leave, then each of the module's arrive. Does nothing once the
   * connection failed or was closed.
   */
  install(): void;
  /**
   * Stops polling and undoes install(): the browser's own getGamepads() and
   * events are back, and window hears the module's pads leave, then each
   * pad the browser shows arrive.
   */
  close(): void;
}

/** Sends "init" at once and polls on every animation frame once it succeeded. */
export function connectGamepads(transport: GamepadTransport, options?: ConnectOptions): GamepadConnection;
