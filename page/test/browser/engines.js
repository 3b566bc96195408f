// Game engines from npm, their published builds loaded unmodified by the
// test (page.addScriptTag), each reading the pads through its own API as a
// game would. read() gives, per pad the engine knows, what it reports:
// its index, how it classified the pad, button A, the left trigger, d-pad
// left, the left stick's X and the right stick's Y.

const byIndex = (a, b) => a.index - b.index;

// An input the engine has no place for reads as null (Babylon.js throws).
function inputOf(source, name) {
  try {
    return source.getInput(name);
  } catch {
    return null;
  }
}

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

export const ENGINES = {
  // DeviceSourceManager picks a layout from the vendor in Gamepad.id
  // (Microsoft's, Sony's, Nintendo's) and reads inputs by position: the
  // buttons, then the axes, so its layouts' sticks start after the 17
  // buttons (Xbox) or after 18 (Sony's and Nintendo's, as in Chrome).
  "Babylon.js": {
    script: "/page/node_modules/babylonjs/babylon.js",
    start() {
      const B = globalThis.BABYLON;
      const canvas = document.createElement("canvas");
      document.body.append(canvas);
      const engine = new B.Engine(canvas);
      const manager = new B.DeviceSourceManager(engine);
      // Per layout: its names for button A's place, the left trigger, d-pad
      // left and the two stick axes read. Generic pads have no names.
      const LAYOUTS = {
        Xbox: [B.XboxInput, "A", "LT", "DPadLeft", "LStickXAxis", "RStickYAxis"],
        DualShock: [B.DualShockInput, "Cross", "L2", "DPadLeft", "LStickXAxis", "RStickYAxis"],
        DualSense: [B.DualSenseInput, "Cross", "L2", "DPadLeft", "LStickXAxis", "RStickYAxis"],
        Switch: [B.SwitchInput, "B", "ZL", "DPadLeft", "LStickXAxis", "RStickYAxis"],
        Generic: [[0, 6, 14, 17, 20], 0, 1, 2, 3, 4],
      };
      return {
        read() {
          return Object.entries(LAYOUTS)
            .flatMap(([type, [names, ...inputs]]) =>
              manager.getDeviceSources(B.DeviceType[type]).map((source) => {
                const [a, lt, left, lx, ry] = inputs.map((name) => inputOf(source, names[name]));
                return { index: source.deviceSlot, type, a, lt, left, lx, ry };
              }),
            )
            .sort(byIndex);
        },
        stop() {
          manager.dispose();
          engine.dispose();
          canvas.remove();
        },
      };
    },
  },
  // GamePads picks its map from the product in Gamepad.id and from the
  // number of buttons: 17 gives the standard map with the d-pad, fewer a
  // map that makes the d-pad up from the left stick.
  PlayCanvas: {
    script: "/page/node_modules/playcanvas/build/playcanvas.js",
    start() {
      const pc = globalThis.pc;
      const pads = new pc.GamePads();
      return {
        read() {
          pads.update();
          return pads.current
            .map((pad) => ({
              index: pad.index,
              type: pad.id,
              a: pad.getValue(pc.PAD_FACE_1),
              lt: pad.getValue(pc.PAD_L_SHOULDER_2),
              left: pad.getValue(pc.PAD_LEFT),
              lx: pad.axes[pc.PAD_L_STICK_X],
              ry: pad.axes[pc.PAD_R_STICK_Y],
            }))
            .sort(byIndex);
        },
        // Rumble as PlayCanvas games ask for it: GamePads.pulse(order, intensity, ms).
        pulse(index, intensity, duration) {
          const order = pads.current.findIndex((pad) => pad.index === index);
          return pads.pulse(order, intensity, duration);
        },
        stop() {
          pads.destroy();
        },
      };
    },
  },
};

// A Phaser game with the gamepad input on (input.gamepad) and nothing to
// draw (the HEADLESS renderer). Its scene's this.input.gamepad takes
// gamepadconnected and gamepaddisconnected from window and, on every step
// of the game loop, refreshes its pads from navigator.getGamepads() and
// emits the connections it heard. start() resolves once the scene runs and
// takes the loop over from requestAnimationFrame, so that read() steps it
// (game.loop.step, what each animation frame calls) once a poll however
// fast the browser draws. read() then gives every Gamepad the plugin holds
// (a departed one too: Phaser drops it only when a pad of another id takes
// its index), by index, each with its buttons as [value, pressed], its
// axes, the getters a game reads (A, L2, left, leftStick), and the
// connections emitted since the last read() as [event, index, id].
export const PHASER = {
  script: "/page/node_modules/phaser/dist/phaser.js",
  async start() {
    const Phaser = globalThis.Phaser;
    const scene = await new Promise((resolve) => {
      new Phaser.Game({
        type: Phaser.HEADLESS,
        banner: false,
        audio: { noAudio: true },
        input: { gamepad: true },
        scene: {
          create() {
            resolve(this);
          },
        },
      });
    });
    const { game } = scene.sys;
    const plugin = scene.input.gamepad;
    const heard = [];
    for (const event of [Phaser.Input.Gamepad.Events.CONNECTED, Phaser.Input.Gamepad.Events.DISCONNECTED]) {
      plugin.on(event, (pad) => heard.push([event, pad.index, pad.id]));
    }
    game.loop.sleep();
    return {
      read() {
        game.loop.step(performance.now());
        const pads = plugin.getAll().map((pad) => ({
          index: pad.index,
          id: pad.id,
          buttons: pad.buttons.map((b) => [b.value, b.pressed]),
          axes: pad.axes.map((a) => a.value),
          A: pad.A,
          L2: pad.L2,
          left: pad.left,
          leftStick: [pad.leftStick.x, pad.leftStick.y],
        }));
        return { pads: pads.sort(byIndex), heard: heard.splice(0) };
      },
      // Phaser destroys a game at its next step.
      stop() {
        game.destroy(true);
        game.loop.step(performance.now());
      },
    };
  },
};

// The same engines reading a controller that is no gamepad (mapping ""),
// through what each offers for one. read() gives, per pad the engine knows,
// its index and id and what the engine reports of it.
export const CONTROLLER_READERS = {
  // DeviceSourceManager never reads a generic pad's inputs, so this is
  // Babylon's GamepadManager, which makes a pad of a vendor it has no layout
  // for a GenericPad: sticks from the first four axes, and every button by
  // position through onButtonDownObservable / onButtonUpObservable (down at
  // value 1, up at 0). It reads navigator.getGamepads() once a frame, so
  // read() waits for the next one.
  "Babylon.js": {
    script: ENGINES["Babylon.js"].script,
    start() {
      const B = globalThis.BABYLON;
      const manager = new B.GamepadManager();
      const TYPES = Object.fromEntries(["GAMEPAD", "GENERIC", "XBOX", "POSE_ENABLED", "DUALSHOCK"].map((name) => [B.Gamepad[name], name]));
      const held = new Map();
      manager.onGamepadConnectedObservable.add((pad) => {
        if (!(pad instanceof B.GenericPad)) return;
        const buttons = new Set();
        held.set(pad, buttons);
        pad.onButtonDownObservable.add((button) => buttons.add(button));
        pad.onButtonUpObservable.add((button) => buttons.delete(button));
      });
      return {
        async read() {
          await nextFrame();
          return manager.gamepads
            .filter((pad) => pad && pad.isConnected)
            .map((pad) => {
              const seen = { index: pad.index, id: pad.id, type: TYPES[pad.type] };
              if (!(pad instanceof B.GenericPad)) return seen;
              const { leftStick: l, rightStick: r } = pad;
              return { ...seen, sticks: [l.x, l.y, r.x, r.y], held: [...held.get(pad)].sort((a, b) => a - b) };
            })
            .sort(byIndex);
        },
        stop() {
          manager.dispose();
        },
      };
    },
  },
  // GamePads gives a pad its default map from the number of buttons; with
  // fewer than 17 its dual map: the first twelve buttons by position, the
  // thirteenth as PAD_VENDOR, four axes. Its mapping is the browser's,
  // "" telling the game to bring a map of its own (GamePad.updateMap).
  PlayCanvas: {
    script: ENGINES.PlayCanvas.script,
    start() {
      const pc = globalThis.pc;
      const pads = new pc.GamePads();
      const BUTTONS = [
        pc.PAD_FACE_1, pc.PAD_FACE_2, pc.PAD_FACE_3, pc.PAD_FACE_4,
        pc.PAD_L_SHOULDER_1, pc.PAD_R_SHOULDER_1, pc.PAD_L_SHOULDER_2, pc.PAD_R_SHOULDER_2,
        pc.PAD_SELECT, pc.PAD_START, pc.PAD_L_STICK_BUTTON, pc.PAD_R_STICK_BUTTON, pc.PAD_VENDOR,
      ];
      return {
        async read() {
          pads.update();
          return pads.current
            .map((pad) => ({ index: pad.index, id: pad.id, mapping: pad.mapping, axes: pad.axes, buttons: BUTTONS.map((b) => pad.getValue(b)) }))
            .sort(byIndex);
        },
        stop() {
          pads.destroy();
        },
      };
    },
  },
};
