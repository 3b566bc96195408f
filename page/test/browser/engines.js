// Game engines from npm, their published builds loaded unmodified by the
// test (page.addScriptTag), each reading the pads through its own API as a
// game would. read() gives, per pad the engine knows, what it reports:
// its index, how it classified the pad, button A, the left trigger, d-pad
// left, the left stick's X and the right stick's Y.

const byIndex = (a, b) => a.index - b.index;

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
                const [a, lt, left, lx, ry] = inputs.map((name) => source.getInput(names[name]));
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
