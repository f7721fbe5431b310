// The daemon client: the argument vectors of the capture daemon's subcommands
// and the reading of its standard output. Pure: it starts nothing, the host
// runs the daemon.

const DEFAULT_PROFILE = 'anniversary';

/** Subcommands the page may run, with the options each one accepts. */
export const DAEMON_SUBCOMMANDS = Object.freeze([
  'detect-wow',
  'profile-manifest',
  'profile-repair-plan',
  'profile-repair-apply',
  'init-saved-variables',
  'pair',
  'install-addons',
  'list-modules',
  'addon-status',
  'register-autostart',
  'unregister-autostart',
  'status',
  'retirement-status',
  'purge',
]);

const KNOWN = new Set(DAEMON_SUBCOMMANDS);
const NEEDS_ADDONS_DIR = new Set(['install-addons', 'addon-status']);
const TAKES_ROOT = new Set(['detect-wow', 'profile-repair-plan', 'profile-repair-apply']);
const TAKES_PROFILE = new Set(['pair', 'status', 'install-addons', 'addon-status']);

function optionText(value) {
  return value === undefined || value === null ? '' : String(value);
}

/**
 * The argument vector for one daemon run, the subcommand first.
 * Throws an Error whose message is the contract violation.
 */
export function buildArgs(subcommand, opts = {}) {
  const options = opts && typeof opts === 'object' ? opts : {};
  if (!KNOWN.has(subcommand)) {
    throw new Error(`unknown subcommand: ${subcommand}`);
  }
  const args = [subcommand];

  if (NEEDS_ADDONS_DIR.has(subcommand)) {
    const addonsDir = optionText(options.addonsDir);
    if (addonsDir === '') throw new Error(`${subcommand} requires addonsDir`);
    args.push('--addons-dir', addonsDir);
  }

  if (TAKES_ROOT.has(subcommand)) {
    const root = optionText(options.root);
    if (root !== '') args.push('--root', root);
  }

  if (subcommand === 'init-saved-variables') {
    const path = optionText(options.path);
    if (path === '') throw new Error('init-saved-variables requires path');
    args.push('--path', path);
  }

  // The default profile is never written, so a daemon that predates
  // profiles never sees the option.
  const profile = optionText(options.profile);
  if (profile !== '' && profile !== DEFAULT_PROFILE) {
    if (!TAKES_PROFILE.has(subcommand)) {
      throw new Error(`${subcommand} does not take a profile`);
    }
    args.push('--profile', profile);
  }
  return args;
}

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const OPEN_BRACE = 0x7b;
const CLOSE_BRACE = 0x7d;
const OPEN_BRACKET = 0x5b;
const CLOSE_BRACKET = 0x5d;

// Finds the next unescaped-string terminator: a double quote or a backslash.
const STRING_STOP = /["\\]/g;
// Finds the next character that matters outside a string.
const STRUCTURE = /["{}[\]]/g;

/**
 * Every JSON value found in daemon output, in order. The daemon prints some
 * values on one line and some pretty-printed, with log text in between, so
 * the text is walked character by character with a nesting depth rather than
 * split into lines. A double quote opens a string at any depth (also inside
 * log text); braces and brackets count alike; a chunk that does not parse,
 * or a value still open at the end, yields nothing.
 */
export function parseJsonObjects(stdout) {
  const text = typeof stdout === 'string' ? stdout : '';
  const values = [];
  const length = text.length;
  let depth = 0;
  let start = -1;
  let i = 0;
  while (i < length) {
    // Jump to the next structural character (the characters in between
    // change nothing outside a string).
    STRUCTURE.lastIndex = i;
    const found = STRUCTURE.exec(text);
    if (found === null) break;
    i = found.index;
    const code = text.charCodeAt(i);

    if (code === QUOTE) {
      // Inside a string: a backslash takes the next character as is; an
      // unescaped double quote ends it.
      let j = i + 1;
      let closed = false;
      while (j < length) {
        STRING_STOP.lastIndex = j;
        const stop = STRING_STOP.exec(text);
        if (stop === null) break;
        if (text.charCodeAt(stop.index) === BACKSLASH) {
          j = stop.index + 2;
        } else {
          j = stop.index + 1;
          closed = true;
          break;
        }
      }
      if (!closed) break; // the text ends inside a string: nothing more
      i = j;
      continue;
    }

    if (code === OPEN_BRACE || code === OPEN_BRACKET) {
      if (depth === 0) start = i;
      depth += 1;
    } else if (code === CLOSE_BRACE || code === CLOSE_BRACKET) {
      if (depth > 0) {
        depth -= 1;
        if (depth === 0) {
          const chunk = text.slice(start, i + 1);
          start = -1;
          try {
            values.push(JSON.parse(chunk));
          } catch {
            // Not JSON (a bracketed log tag, mismatched closers): dropped.
          }
        }
      }
    }
    i += 1;
  }
  return values;
}

/**
 * The AddOns folder that belongs to a SavedVariables file path: the folder
 * holding the last `WTF` segment, then `Interface` and `AddOns`. Null when
 * there is no `WTF` segment or it is the first one.
 */
export function addonsDirFromCandidate(candidate) {
  if (typeof candidate !== 'string') return null;
  const segments = candidate.split(/[\\/]/);
  const wtf = segments.lastIndexOf('WTF');
  if (wtf <= 0) return null;
  const separator = candidate.includes('\\') ? '\\' : '/';
  return [...segments.slice(0, wtf), 'Interface', 'AddOns'].join(separator);
}

/**
 * The accounts the find step offers from a `detect-wow` answer: existing
 * SavedVariables files first, else the fresh ones still to be created.
 */
export function wowSelectionLists(detectResult) {
  const result = detectResult && typeof detectResult === 'object' ? detectResult : {};
  const candidates = Array.isArray(result.candidates) ? result.candidates : [];
  const fresh = Array.isArray(result.fresh) ? result.fresh : [];
  if (candidates.length > 0) return { list: candidates, fresh: false };
  if (fresh.length > 0) return { list: fresh, fresh: true };
  return { list: [], fresh: false };
}

/**
 * Reads a whole captured `pair` run: the code and connect address of the
 * first value carrying a code, and the terminal result.
 */
export function parsePairOutput(stdout) {
  const values = parseJsonObjects(stdout);
  const started = values.find(
    (value) => value !== null && typeof value === 'object' && typeof value.code === 'string',
  );
  if (!started) throw new Error('no pairing code in daemon output');
  const last = values[values.length - 1];
  const result =
    last !== null && typeof last === 'object' && last.event === 'pairing_started'
      ? { ok: false, error: 'no terminal pairing event' }
      : last;
  return {
    code: started.code,
    verification_url: started.verification_url ?? null,
    result,
  };
}
