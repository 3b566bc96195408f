// Replays a host simulator recording (one JSON object per line) as if the
// module were there: a transport for connectGamepads() whose replies and
// events come from the recording: the events and the reply to "init" at the
// recording's own times, the replies to a pad's effects as the module gives
// them, the recording's delay after the page's request.
//
// The clock is driven from outside (advanceTo), so a viewer can play in real
// time and a test can step to exact moments.

// Turns a message's parameter records into a plain object: {isOk: true}.
export function paramsToObject(params) {
  const out = {};
  for (const p of params ?? []) out[p.name] = p.value;
  return out;
}

// A message's parameters as the recording holds them: a list of records,
// each with its name (or none at all).
const isParamList = (params) =>
  params === undefined || params === null || (Array.isArray(params) && params.every((p) => p !== null && typeof p === "object" && typeof p.name === "string"));

// Parses recording text. Blank lines are allowed; anything else that is not
// a JSON object, and a message that could not be played, is an error naming
// its line.
export function parseRecording(text) {
  const lines = [];
  text.split("\n").forEach((raw, i) => {
    const line = raw.trim();
    if (line === "") return;
    let value;
    try {
      value = JSON.parse(line);
    } catch (e) {
      throw new Error(`recording line ${i + 1} is not JSON: ${e.message}`);
    }
    if (value === null || typeof value !== "object" || typeof value.t !== "number") {
      throw new Error(`recording line ${i + 1} is not a timed record`);
    }
    if (value.kind === "message" && !isParamList(value.params)) {
      throw new Error(`recording line ${i + 1} is a message whose params are not a list of named parameters`);
    }
    lines.push(value);
  });
  return lines;
}

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

// Requests the module answers for one pad, and how many of their leading
// parameters name what is asked: the pad's index, and an effect's type.
const BY_PAD = { "play-effect": 2, "reset-effects": 1 };

// What the page gets for a request the recording never answers: a
// rejection of a kind the companion's declarations name, as a module that
// cannot do something would give.
function noReply(id, key = []) {
  const what = key.length === 0 ? "" : ` for pad ${JSON.stringify(key[0])}${key.length > 1 ? ` and ${JSON.stringify(key[1])}` : ""}`;
  return Promise.reject(new DOMException(`replay: the recording has no reply to "${id}"${what}`, "NotSupportedError"));
}

export function createReplay(lines, { onLine } = {}) {
  const handlers = new Set();
  // Each request of the recording with the reply the module gave it (null
  // when the recording ends before it).
  const exchanges = [];
  const open = new Map();
  for (const line of lines) {
    if (line.kind === "page-sends") {
      const exchange = { request: line, reply: null, used: false };
      exchanges.push(exchange);
      open.set(line.asyncId, exchange);
    } else if (line.kind === "message" && line.id === "" && open.has(line.asyncId)) {
      open.get(line.asyncId).reply = line;
      open.delete(line.asyncId);
    }
  }
  // Requests the page has made, waiting for their reply line.
  const waiting = new Map();
  // Replies already played whose request the page had not made yet.
  const answered = new Map();
  // Replies by pad, due at their time: [{t, params, resolve}], earliest first.
  const due = [];
  let cursor = 0;
  let time = -Infinity;
  let posts = 0;
  let queue = Promise.resolve();

  const start = lines.length ? lines[0].t : 0;
  const end = lines.length ? lines[lines.length - 1].t : 0;

  // As the module does, a request for a pad gets the reply to the same
  // request for that pad, the same delay after it: the recording's first
  // such request with a reply, as often as the page asks.
  function answerByPad(id, params, named) {
    const key = params.slice(0, named);
    const same = (request) => key.every((value, i) => Array.isArray(request.params) && request.params[i] === value);
    const found = exchanges.find((e) => e.request.id === id && e.reply !== null && same(e.request));
    if (!found) return noReply(id, key);
    const at = (Number.isFinite(time) ? time : start) + (found.reply.t - found.request.t);
    return new Promise((resolve) => {
      let k = due.length;
      while (k > 0 && due[k - 1].t > at) k--;
      due.splice(k, 0, { t: at, params: paramsToObject(found.reply.params), resolve });
    });
  }

  // Any other request ("init") gets the recording's replies in the
  // recording's order, each at its recorded time.
  function answerInOrder(id) {
    const found = exchanges.find((e) => e.request.id === id && !e.used);
    if (!found) return noReply(id);
    found.used = true;
    const { asyncId } = found.request;
    if (answered.has(asyncId)) return Promise.resolve(answered.get(asyncId));
    if (found.reply === null) return noReply(id);
    return new Promise((resolve) => waiting.set(asyncId, resolve));
  }

  const transport = {
    request(id, params) {
      return Object.hasOwn(BY_PAD, id) ? answerByPad(id, Array.isArray(params) ? params : [], BY_PAD[id]) : answerInOrder(id);
    },
    // Polls change nothing in a replay: the reports come at their recorded times.
    post() {
      posts++;
    },
    listen(handler) {
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
  };

  // Returns true when the line was a reply, so the caller can let the page
  // settle before the next line, as it would between two host messages.
  function play(line) {
    if (onLine) onLine(line);
    if (line.kind !== "message") return false;
    const params = paramsToObject(line.params);
    if (line.id === "") {
      const resolve = waiting.get(line.asyncId);
      if (resolve) {
        waiting.delete(line.asyncId);
        resolve(params);
      } else {
        answered.set(line.asyncId, params);
      }
      return true;
    }
    for (const handler of [...handlers]) handler(line.id, params);
    return false;
  }

  async function run(t) {
    for (;;) {
      const line = cursor < lines.length && lines[cursor].t <= t ? lines[cursor] : null;
      const reply = due.length && due[0].t <= t ? due[0] : null;
      if (line === null && reply === null) break;
      // At the same time a reply comes first: the module ends what has
      // fallen due before it does the host call's own work.
      if (reply !== null && (line === null || reply.t <= line.t)) {
        due.shift();
        time = Math.max(time, reply.t);
        reply.resolve(reply.params);
        await nextTask();
      } else {
        cursor++;
        time = Math.max(time, line.t);
        if (play(line)) await nextTask();
      }
    }
    // Past the last line there is nothing left to show; the clock stops there.
    time = Math.max(time, Math.min(t, end));
  }

  return {
    transport,
    end,
    get time() {
      return time;
    },
    get posts() {
      return posts;
    },
    // Every line played and every reply the page waits for given.
    get done() {
      return cursor >= lines.length && due.length === 0;
    },
    // Plays every line up to and including scenario time t (milliseconds).
    // Calls are queued, so overlapping callers see the lines in order.
    advanceTo(t) {
      queue = queue.then(() => run(t));
      return queue;
    },
  };
}
