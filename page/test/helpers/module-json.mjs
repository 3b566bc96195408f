// JSON text as the module and the host simulator write it: compact, keys
// sorted, doubles always with a fraction (1.0, -0.0), integers as integers.

// A number written as a double.
export class Double {
  constructor(value) {
    this.value = value;
  }
}
export const d = (value) => new Double(value);

function doubleText(x) {
  if (Object.is(x, -0)) return "-0.0";
  if (Number.isInteger(x)) return `${x}.0`;
  return String(x);
}

export function toText(v) {
  if (v instanceof Double) return doubleText(v.value);
  if (v === null || typeof v === "boolean") return String(v);
  if (typeof v === "number") return String(v);
  if (typeof v === "string") return JSON.stringify(v);
  if (Array.isArray(v)) return `[${v.map(toText).join(",")}]`;
  const keys = Object.keys(v).sort();
  return `{${keys.map((k) => `${JSON.stringify(k)}:${toText(v[k])}`).join(",")}}`;
}
