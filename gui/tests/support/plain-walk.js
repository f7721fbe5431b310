// The daemon-output walk exactly as documented, one character at a time,
// with no shortcuts: the scanner in lib/daemon-client must find the same
// values on any output (the unit test's generated outputs and the property
// run's arbitrary ones compare against it).

export function plainWalk(text) {
  const values = [];
  let depth = 0;
  let inString = false;
  let escaped = false;
  let start = -1;
  for (let i = 0; i < text.length; i += 1) {
    const ch = text[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (ch === '\\') escaped = true;
      else if (ch === '"') inString = false;
    } else if (ch === '"') {
      inString = true;
    } else if (ch === '{' || ch === '[') {
      if (depth === 0) start = i;
      depth += 1;
    } else if ((ch === '}' || ch === ']') && depth > 0) {
      depth -= 1;
      if (depth === 0) {
        try {
          values.push(JSON.parse(text.slice(start, i + 1)));
        } catch {
          // dropped
        }
        start = -1;
      }
    }
  }
  return values;
}
