// Types of replay.js: a recording of the module's messages, played as if the
// module were there.
import type { GamepadTransport } from "./gamepads.js";

/**
 * One line of a recording, as `hostsim --json` and `zarvel-gameinput-check
 * --json` write them: its time `t` in milliseconds and its `kind`
 * ("page-sends", "message", "log", "rumble", ...), with that kind's members.
 */
export interface RecordingLine {
  readonly t: number;
  readonly kind?: string;
  readonly [member: string]: unknown;
}

export interface ReplayOptions {
  /** Sees every line as it plays. */
  onLine?: ((line: RecordingLine) => void) | undefined;
}

export interface Replay {
  /**
   * For connectGamepads. "init" gets the recording's replies in the
   * recording's order, at their recorded times; "play-effect" and
   * "reset-effects" get the recording's reply to the same request for the
   * same pad (and effect type), the recording's delay after the page's
   * request. A request the recording has no reply for rejects with a
   * DOMException named "NotSupportedError". Polls change nothing.
   */
  readonly transport: GamepadTransport;
  /** Where the replay is, in the recording's milliseconds. */
  readonly time: number;
  /** The last line's time. */
  readonly end: number;
  /** Every line played and every reply the page waits for given. */
  readonly done: boolean;
  /** How many polls the page has posted. */
  readonly posts: number;
  /** Plays every line and reply due up to that time; calls are queued. */
  advanceTo(ms: number): Promise<void>;
}

/**
 * The lines of a recording's text; throws an Error naming the first line
 * that is not one (not JSON, no time, or a message whose params are not a
 * list of named parameters).
 */
export function parseRecording(text: string): RecordingLine[];

export function createReplay(lines: readonly RecordingLine[], options?: ReplayOptions): Replay;

/** [{name, value}...] as {name: value}, as the transport hands parameters on. */
export function paramsToObject(params: readonly { readonly name: string; readonly value: unknown }[] | null | undefined): Record<string, unknown>;
