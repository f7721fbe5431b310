// Rewriting a JSON text to hold a new value while keeping the text's own
// bytes wherever the value did not change: a member whose value equals what
// the text held keeps its exact text (numbers beyond a double, 1e400, odd
// spacing, duplicate keys and all), a changed object or list is rewritten
// member by member in its own layout, and only what is new is written
// fresh, in the indentation of the members beside it. Pure. The text has
// already been read as JSON (JSON.parse accepted it) before it is scanned,
// so the scanner only finds spans; it never judges syntax. Nesting costs no
// stack: scanning and comparing are loops.

const JSON_SPACE = new Set([' ', '\t', '\n', '\r']);
const SCALAR_END = new Set([' ', '\t', '\n', '\r', ',', '}', ']']);

function skipSpace(text, i) {
  while (i < text.length && JSON_SPACE.has(text[i])) i += 1;
  return i;
}

// The index just past the string that opens at `i`.
function stringEnd(text, i) {
  for (let at = i + 1; ; at += 1) {
    const c = text[at];
    if (c === '\\') at += 1;
    else if (c === '"') return at + 1;
  }
}

/** The index just past the value that starts at `i`. */
export function valueEnd(text, i) {
  const first = text[i];
  if (first === '"') return stringEnd(text, i);
  if (first !== '{' && first !== '[') {
    let at = i;
    while (at < text.length && !SCALAR_END.has(text[at])) at += 1;
    return at;
  }
  let depth = 0;
  for (let at = i; ; ) {
    const c = text[at];
    if (c === '"') {
      at = stringEnd(text, at);
      continue;
    }
    if (c === '{' || c === '[') depth += 1;
    else if (c === '}' || c === ']') {
      depth -= 1;
      if (depth === 0) return at + 1;
    }
    at += 1;
  }
}

/** Where the value of a text begins: past leading JSON white space. */
export function valueStart(text) {
  return skipSpace(text, 0);
}

// The members of the object or list that opens at `open`: each with its key
// (objects), where it starts (the key, or the value in a list), where its
// key ends, and its value's span; and where the container closes.
function scanContainer(text, open) {
  const object = text[open] === '{';
  const items = [];
  let at = skipSpace(text, open + 1);
  if (text[at] === '}' || text[at] === ']') return { object, open, close: at, items };
  for (;;) {
    const start = at;
    let key;
    let keyEnd = at;
    if (object) {
      keyEnd = stringEnd(text, at);
      key = JSON.parse(text.slice(at, keyEnd));
      at = skipSpace(text, skipSpace(text, keyEnd) + 1);
    }
    const end = valueEnd(text, at);
    items.push({ key, start, keyEnd, valueStart: at, valueEnd: end });
    at = skipSpace(text, end);
    if (text[at] !== ',') return { object, open, close: at, items };
    at = skipSpace(text, at + 1);
  }
}

// Values as JSON.stringify writes them: a member whose value is undefined,
// a function or a symbol is left out; in a list such a value is null; an
// object with toJSON is never equal to what was read, so it is written fresh.
function isWritten(value) {
  return value !== undefined && typeof value !== 'function' && typeof value !== 'symbol';
}

function listItem(value) {
  return isWritten(value) ? value : null;
}

function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value) && typeof value.toJSON !== 'function';
}

function writtenKeys(value) {
  return Object.keys(value).filter((key) => isWritten(value[key]));
}

/** Whether `value` writes as the JSON value `read` (a value JSON.parse gave). */
export function sameJson(read, value) {
  const pending = [[read, value]];
  while (pending.length > 0) {
    const [a, b] = pending.pop();
    if (Array.isArray(a)) {
      if (!Array.isArray(b) || b.length !== a.length) return false;
      a.forEach((item, i) => pending.push([item, listItem(b[i])]));
    } else if (a !== null && typeof a === 'object') {
      if (!isPlainObject(b)) return false;
      const keys = Object.keys(a);
      if (writtenKeys(b).length !== keys.length) return false;
      for (const key of keys) {
        if (!Object.hasOwn(b, key) || !isWritten(b[key])) return false;
        pending.push([a[key], b[key]]);
      }
    } else if (a !== b) {
      return false;
    }
  }
  return true;
}

// How a container's members are laid out: the text before the first, the
// separator after each but the last, the text after the last, the text
// between a key and its value, and the indentation new members take.
function layoutOf(text, scan) {
  const { items } = scan;
  const lead = text.slice(scan.open + 1, items[0].start);
  const tail = text.slice(items[items.length - 1].valueEnd, scan.close);
  const seps = items.slice(1).map((item, i) => text.slice(items[i].valueEnd, item.start));
  const lineIndent = (gap) => gap.slice(gap.lastIndexOf('\n') + 1);
  const multiline = lead.includes('\n');
  const indent = multiline ? lineIndent(lead) : '';
  const outer = tail.includes('\n') ? lineIndent(tail) : '';
  const unit = indent.length > outer.length && indent.startsWith(outer) ? indent.slice(outer.length) : '  ';
  return {
    lead,
    tail,
    seps,
    sep: seps.length > 0 ? seps[seps.length - 1] : `,${lead}`,
    colon: scan.object ? text.slice(items[0].keyEnd, items[0].valueStart) : '',
    place: { multiline, indent, unit, newline: lead.includes('\r\n') ? '\r\n' : '\n' },
  };
}

/** A value written fresh at a place: one line, or indented and broken as the place says. */
export function freshText(value, place) {
  if (!place.multiline) return JSON.stringify(value);
  return JSON.stringify(value, null, place.unit).replaceAll('\n', `${place.newline}${place.indent}`);
}

function assemble(text, scan, layout, pieces) {
  if (pieces.length === 0) return text[scan.open] + text[scan.close];
  const last = scan.items.length - 1;
  let out = text[scan.open] + layout.lead;
  pieces.forEach((piece, n) => {
    if (n > 0) {
      const before = pieces[n - 1].index;
      out += before !== null && before < last ? layout.seps[before] : layout.sep;
    }
    out += piece.text;
  });
  return out + layout.tail + text[scan.close];
}

function objectPieces(text, scan, layout, read, value) {
  const lastOf = new Map();
  scan.items.forEach((item, i) => lastOf.set(item.key, i));
  const pieces = [];
  scan.items.forEach((item, i) => {
    const next = Object.hasOwn(value, item.key) ? value[item.key] : undefined;
    if (!isWritten(next)) return;
    const kept = text.slice(item.start, item.valueEnd);
    const unchanged = sameJson(read[item.key], next);
    if (lastOf.get(item.key) !== i) {
      // An earlier duplicate: the last one is the value read; it stays only
      // while that value does not change.
      if (unchanged) pieces.push({ text: kept, index: i });
      return;
    }
    const written = unchanged ? kept : text.slice(item.start, item.valueStart) + rewrite(text, item.valueStart, item.valueEnd, next, layout.place);
    pieces.push({ text: written, index: i });
  });
  for (const key of writtenKeys(value)) {
    if (!lastOf.has(key)) pieces.push({ text: JSON.stringify(key) + layout.colon + freshText(value[key], layout.place), index: null });
  }
  return pieces;
}

function listPieces(text, scan, layout, value) {
  return value.map((entry, i) => {
    const item = scan.items[i];
    const next = listItem(entry);
    if (!item) return { text: freshText(next, layout.place), index: null };
    return { text: rewrite(text, item.valueStart, item.valueEnd, next, layout.place), index: i };
  });
}

/**
 * The text of `value` for the span [start, end) of `text`, written at
 * `place`: the span itself when it already holds that value, the container
 * rewritten member by member when both are objects or both lists, else the
 * value written fresh.
 */
export function rewrite(text, start, end, value, place) {
  const span = text.slice(start, end);
  const read = JSON.parse(span);
  if (sameJson(read, value)) return span;
  const opener = text[start];
  if ((opener === '{' && isPlainObject(value)) || (opener === '[' && Array.isArray(value))) {
    const scan = scanContainer(text, start);
    if (scan.items.length > 0) {
      const layout = layoutOf(text, scan);
      const pieces = scan.object
        ? objectPieces(text, scan, layout, read, value)
        : listPieces(text, scan, layout, value);
      return assemble(text, scan, layout, pieces);
    }
  }
  return freshText(value, place);
}
