// The transport for connectGamepads() over the host's page API: each request
// paired with its reply by async id, every event handed to the listeners.
//
//   import { connectGamepads } from "./gamepads.js";
//   import { hostTransport } from "./host-transport.js";
//   const gamepads = connectGamepads(hostTransport(hostApi));

const COMPONENT = "zarvel-gameinput";
const TYPES = { boolean: "Boolean", number: "Number", string: "String" };

// hostApi.postMessage and hostApi.onMessage stand for the host's own two
// page-side calls: they are named and described in the host's
// documentation, not here, so put its names in their place. What each
// must do:
// - postMessage(component, id, asyncId, [{type, value}...]) sends the
//   message id to that component, with its async id and its parameters
//   in order, each with its type ("Boolean", "Number" or "String");
// - onMessage(component, (id, asyncId, [{name, type, value}...]) => ...)
//   calls the function for every message that component sends the page.
// A host that never calls back (no such component, the DLL not loaded)
// costs the player nothing: the companion gives up on "init" after its
// initTimeout and the browser's own gamepads stay.
export function hostTransport(hostApi) {
  let nextAsyncId = 1;
  const waiting = new Map();  // async id -> the request's resolve
  const handlers = new Set();
  const toObject = (params) => Object.fromEntries(params.map((p) => [p.name, p.value]));
  // The module reads its parameters by position: type and value, in order.
  const toRecords = (params = []) => params.map((value) => ({ type: TYPES[typeof value], value }));

  hostApi.onMessage(COMPONENT, (id, asyncId, params) => {
    if (id === "") {
      // A reply: it carries its request's async id. Replies may come in
      // any order ("play-effect" answers only when the effect ends).
      const resolve = waiting.get(asyncId);
      waiting.delete(asyncId);
      if (resolve) resolve(toObject(params));
    } else {
      // An event ("input-update", "gamepad-disconnected"), async id -1.
      for (const handler of handlers) handler(id, toObject(params));
    }
  });

  return {
    request(id, params) {
      const asyncId = nextAsyncId++;
      return new Promise((resolve) => {
        waiting.set(asyncId, resolve);
        hostApi.postMessage(COMPONENT, id, asyncId, toRecords(params));
      });
    },
    post(id) {
      hostApi.postMessage(COMPONENT, id, -1, []);
    },
    listen(handler) {
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
  };
}
