// Replays a host simulator recording (one JSON object per line) as if the
// module were there: a transport for connectGamepads() whose replies and
// events come from the recording, at the recording's own times.
//
// The clock is driven from outside (advanceTo), so a viewer can play in real
// time and a test can step to exact moments.

// Turns a message's parameter records into a plain object: {isOk: true}.
export function paramsToObject(params) {
  const out = {};
  for (const p of params ?? []) out[p.name] = p.value;
  return out;
}

// Parses recording text. Blank lines are allowed; anything else that is not
// a JSON object is an error naming its line.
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
    lines.push(value);
  });
  return lines;
}

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

export function createReplay(lines, { onLine } = {}) {
  const handlers = new Set();
  // Requests the page has made, waiting for their reply line.
  const waiting = new Map();
  // Replies already played whose request the page had not made yet.
  const answered = new Map();
  const usedRequests = new Set();
  let cursor = 0;
  let time = -Infinity;
  let posts = 0;
  let queue = Promise.resolve();

  const end = lines.length ? lines[lines.length - 1].t : 0;

  function findRequestLine(id) {
    for (let i = 0; i < lines.length; i++) {
      const line = lines[i];
      if (line.kind === "page-sends" && line.id === id && !usedRequests.has(i)) {
        usedRequests.add(i);
        return line;
      }
    }
    return null;
  }

  const transport = {
    request(id) {
      const sent = findRequestLine(id);
      if (!sent) return Promise.reject(new Error(`the recording never sends "${id}"`));
      if (answered.has(sent.asyncId)) return Promise.resolve(answered.get(sent.asyncId));
      return new Promise((resolve) => waiting.set(sent.asyncId, resolve));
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
    while (cursor < lines.length && lines[cursor].t <= t) {
      const line = lines[cursor++];
      time = Math.max(time, line.t);
      const wasReply = play(line);
      if (wasReply) await nextTask();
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
    get done() {
      return cursor >= lines.length;
    },
    // Plays every line up to and including scenario time t (milliseconds).
    // Calls are queued, so overlapping callers see the lines in order.
    advanceTo(t) {
      queue = queue.then(() => run(t));
      return queue;
    },
  };
}
