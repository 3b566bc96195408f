// Game engines from npm, their published builds loaded unmodified by the
// test (page.addScriptTag), each reading the pads through its own API as a
// game would. read() gives, per pad the engine knows, what it reports:
// its index, how it classified the pad, button A, the left trigger, d-pad
// left, the left stick's X and the right stick's Y.

const byIndex = (a, b) => a.index - b.index;

export const ENGINES = {
  // DeviceSourceManager picks a layout from the vendor in Gamepad.id
  // ("045e" is an Xbox layout) and reads inputs by position: the buttons,
  // then the axes, so an Xbox layout's sticks start at input 17.
  "Babylon.js": {
    script: "/page/node_modules/babylonjs/babylon.js",
    start() {
      const { Engine, DeviceSourceManager, DeviceType, XboxInput: X } = globalThis.BABYLON;
      const canvas = document.createElement("canvas");
      document.body.append(canvas);
      const engine = new Engine(canvas);
      const manager = new DeviceSourceManager(engine);
      const TYPES = ["Xbox", "Generic", "DualShock", "DualSense", "Switch"];
      return {
        read() {
          return TYPES.flatMap((type) =>
            manager.getDeviceSources(DeviceType[type]).map((source) => {
              const input = (i) => source.getInput(i);
              return {
                index: source.deviceSlot,
                type,
                a: input(X.A),
                lt: input(X.LT),
                left: input(X.DPadLeft),
                lx: input(X.LStickXAxis),
                ry: input(X.RStickYAxis),
              };
            }),
          ).sort(byIndex);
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
