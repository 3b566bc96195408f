// A small game on the companion: a character the left stick moves, a jump on
// the south face button with its prompt drawn from the pad's own labels and
// face style, and a counter of taps from input frames, so that a tap too
// short for any poll still jumps.
//
//   example-game.html?replay=<recording>[&speed=<factor>][&at=<ms>]
// plays a host simulator recording, as the viewer does (speed 1 by default,
// starting at scenario time `at`). Without ?replay it uses
// window.zarvelTransport, which a host page defines before loading it (for
// example hostTransport(hostApi) from host-transport.js).
import { connectGamepads } from "./gamepads.js";
import { createReplay, parseRecording } from "./replay.js";

const canvas = document.getElementById("game");
const context = canvas.getContext("2d");
const SIZE = 32;
const GROUND = canvas.height - 48;
const SPEED = 0.3; // pixels per millisecond, the stick fully over
const JUMP_MS = 500;
const JUMP_HEIGHT = 100;
// The prompt's button as the pad's face style draws it; Sony's icons as symbols.
const FACE_COLOURS = { xbox: "#5fd068", playstation: "#6f9cff", nintendo: "#e0e0e0" };
const ICONS = { Cross: "\u2715", Circle: "\u25cb", Square: "\u25a1", Triangle: "\u25b3" };

// What the game shows, kept where a test or the console can read it.
const game = { time: 0, x: canvas.width / 2, jumpedAt: -Infinity, taps: 0, button: "", faceStyle: "", status: "" };
window.exampleGame = game;

// The player's pad: the first gamepad, whichever index it has.
const playerPad = () => navigator.getGamepads().find((pad) => pad?.mapping === "standard") ?? null;

function start(transport, now) {
  const gamepads = connectGamepads(transport, now ? { inputFrames: true, now } : { inputFrames: true });
  gamepads.install();
  gamepads.ready.catch((e) => (game.status = e.message)); // the browser's own gamepads stay
  // One event per change, each at its own time: every tap counts and jumps.
  window.addEventListener("gamepadrawinputchanged", (e) => {
    game.taps += e.buttonsPressed.length;
    if (e.buttonsPressed.includes(0) && e.gamepad.index === playerPad()?.index) jump(e.gamepad.timestamp);
  });
}

function jump(at) {
  if (at - game.jumpedAt >= JUMP_MS) game.jumpedAt = at;
}

function update(now) {
  const pad = playerPad();
  const dt = Math.max(0, now - game.time);
  game.time = now;
  if (pad) {
    game.x = Math.min(canvas.width - SIZE / 2, Math.max(SIZE / 2, game.x + pad.axes[0] * SPEED * dt));
    // A browser's own pad has no labels: an Xbox pad's are the likeliest.
    const label = pad.zarvelLabels?.[0] || "A";
    game.button = ICONS[label] ?? label;
    game.faceStyle = pad.zarvelFaceStyle || "xbox";
  }
}

function draw() {
  context.fillStyle = "#14181f";
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.fillStyle = "#3a4454";
  context.fillRect(0, GROUND, canvas.width, canvas.height - GROUND);
  // The jump is a parabola over JUMP_MS from the press's own time.
  const t = (game.time - game.jumpedAt) / JUMP_MS;
  const height = t >= 0 && t < 1 ? 4 * JUMP_HEIGHT * t * (1 - t) : 0;
  context.fillStyle = "#f2c94c";
  context.fillRect(game.x - SIZE / 2, GROUND - SIZE - height, SIZE, SIZE);
  context.font = "20px system-ui, sans-serif";
  context.textBaseline = "middle";
  if (game.button) {
    // "Press (A) to jump", the button in its face style's colour.
    context.fillStyle = "#d8dee9";
    context.textAlign = "left";
    context.fillText("Press", 20, 32);
    context.fillText("to jump", 128, 32);
    context.fillStyle = FACE_COLOURS[game.faceStyle] ?? FACE_COLOURS.nintendo;
    context.beginPath();
    context.arc(104, 32, 16, 0, 2 * Math.PI);
    context.fill();
    context.fillStyle = "#14181f";
    context.textAlign = "center";
    context.fillText(game.button, 104, 33);
  }
  context.textAlign = "right";
  context.fillStyle = "#d8dee9";
  context.fillText(`taps: ${game.taps}`, canvas.width - 20, 32);
  if (game.status) context.fillText(game.status, canvas.width - 20, 64);
}

// The frame loop never waits for the module: it draws from the first frame.
function loop(clock) {
  const frame = () => {
    update(clock());
    draw();
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

async function playRecording(params) {
  const speed = Number(params.get("speed") ?? 1);
  const at = Number(params.get("at") ?? 0);
  if (!(speed >= 0) || !Number.isFinite(at)) throw new Error("speed must be a number >= 0 and at a time in milliseconds");
  const response = await fetch(params.get("replay"));
  if (!response.ok) throw new Error(`could not load ${response.url} (${response.status})`);
  const replay = createReplay(parseRecording(await response.text()));
  // Scenario time, which goes on after the recording ends.
  const wallStart = performance.now();
  const clock = () => at + (performance.now() - wallStart) * speed;
  start(replay.transport, clock);
  loop(() => {
    replay.advanceTo(clock());
    return clock();
  });
}

const params = new URLSearchParams(location.search);
if (params.has("replay")) {
  playRecording(params).catch((e) => {
    game.status = e.message;
    draw();
  });
} else {
  if (window.zarvelTransport) start(window.zarvelTransport);
  else game.status = "open with ?replay=recording.jsonl";
  loop(() => performance.now());
}
