// The daemon client: the argument vectors of the capture daemon's subcommands
// and the reading of its standard output. Pure: it starts nothing, the host
// runs the daemon.

import { ANNIVERSARY as DEFAULT_PROFILE } from '../model/profiles.js';

/**
 * The daemon's subcommands the page may run, each with the options it
 * requires and the ones it accepts, in the order they are written. The
 * simulated daemon's table is checked against this one by a test.
 */
export const DAEMON_SUBCOMMANDS = Object.freeze({
  'detect-wow': { required: [], optional: ['--root'] },
  'profile-manifest': { required: [], optional: [] },
  'profile-repair-plan': { required: [], optional: ['--root'] },
  'profile-repair-apply': { required: [], optional: ['--root'] },
  'init-saved-variables': { required: ['--path'], optional: [] },
  pair: { required: [], optional: ['--profile'] },
  'install-addons': { required: ['--addons-dir'], optional: ['--profile'] },
  'list-modules': { required: [], optional: [] },
  'addon-status': { required: ['--addons-dir'], optional: ['--profile'] },
  'register-autostart': { required: [], optional: [] },
  'unregister-autostart': { required: [], optional: [] },
  status: { required: [], optional: ['--profile'] },
  'retirement-status': { required: [], optional: [] },
  purge: { required: [], optional: [] },
});

// Each option's key in the options object buildArgs takes.
const OPTION_KEYS = Object.freeze({
  '--addons-dir': 'addonsDir',
  '--root': 'root',
  '--path': 'path',
  '--profile': 'profile',
});

function optionText(value) {
  return value === undefined || value === null ? '' : String(value);
}

/**
 * The argument vector for one daemon run, the subcommand first.
 * Throws an Error whose message is the contract violation.
 */
export function buildArgs(subcommand, opts = {}) {
  const options = opts && typeof opts === 'object' ? opts : {};
  const accepted = Object.hasOwn(DAEMON_SUBCOMMANDS, subcommand) ? DAEMON_SUBCOMMANDS[subcommand] : null;
  if (!accepted) {
    throw new Error(`unknown subcommand: ${subcommand}`);
  }
  const args = [subcommand];

  for (const option of accepted.required) {
    const value = optionText(options[OPTION_KEYS[option]]);
    if (value === '') throw new Error(`${subcommand} requires ${OPTION_KEYS[option]}`);
    args.push(option, value);
  }
  for (const option of accepted.optional) {
    if (option === '--profile') continue;
    const value = optionText(options[OPTION_KEYS[option]]);
    if (value !== '') args.push(option, value);
  }

  // The default profile is never written, so a daemon that predates
  // profiles never sees the option.
  const profile = optionText(options.profile);
  if (profile !== '' && profile !== DEFAULT_PROFILE) {
    if (!accepted.optional.includes('--profile')) {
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
const NEWLINE = 0x0a;

function isCloser(code) {
  return code === CLOSE_BRACE || code === CLOSE_BRACKET;
}

function isBlank(code) {
  return code === 0x20 || code === 0x09 || code === 0x0d;
}

/**
 * The position just after the double quote that closes the string opened at
 * `open`, or -1 when the text ends inside the string. A quote is escaped when
 * an odd run of backslashes precedes it.
 */
function stringEnd(text, open) {
  let from = open + 1;
  for (;;) {
    const quote = text.indexOf('"', from);
    if (quote < 0) return -1;
    let k = quote - 1;
    while (k > open && text.charCodeAt(k) === BACKSLASH) k -= 1;
    if (((quote - 1 - k) & 1) === 0) return quote + 1;
    from = quote + 1;
  }
}

// Characters that may follow an opener in JSON (after blanks): a log tag
// such as "[INFO]" is not worth a guess.
const VALUE_STARTS = new Set([...'"{[]}-0123456789tfn']);

/**
 * False when the text after the opener at `open` cannot continue a JSON
 * value (a log tag such as "[INFO]"), which spares a parse that would fail.
 */
function mayOpenJson(text, open) {
  let next = open + 1;
  while (next < text.length && (isBlank(text.charCodeAt(next)) || text.charCodeAt(next) === NEWLINE)) next += 1;
  if (next >= text.length) return false;
  if (text.charCodeAt(open) === OPEN_BRACE) return text[next] === '"' || text[next] === '}';
  return VALUE_STARTS.has(text[next]);
}

/**
 * A shortcut for the usual daemon output: a value printed on one line, or
 * pretty-printed with its closer on a line of its own at the indentation of
 * its opener's line. When the text from the opener to that guessed closer is
 * one valid JSON value, the walk would have closed the value at exactly that
 * closer (a valid JSON value starting with an opener ends at its matching
 * closer, and JSON strings follow the walk's string rules), so the value is
 * taken and the walk resumes after it. Otherwise the walk proceeds as usual:
 * a guess changes only the speed, never the values found.
 * Answers the guessed closer's position and the value, or null.
 *
 * `seen` remembers the searches and failed guesses of one parse, so that no
 * text is searched or parsed again and again (many openers on one line, many
 * unmatched openers): the shortcut stays linear.
 */
function guessValue(text, open, seen) {
  if (seen.lineEnd < open) {
    const lineEnd = text.indexOf('\n', open);
    seen.lineEnd = lineEnd < 0 ? text.length : lineEnd;
    let last = seen.lineEnd - 1;
    while (last > open && isBlank(text.charCodeAt(last))) last -= 1;
    seen.last = last;
    seen.lineGuessFailed = false;
  }
  const { lineEnd, last } = seen;
  if (!mayOpenJson(text, open)) return null;

  let close = -1;
  let oneLine = false;
  if (last > open && isCloser(text.charCodeAt(last))) {
    if (seen.lineGuessFailed) return null;
    close = last;
    oneLine = true;
  } else if (last === open && lineEnd < text.length && open >= seen.prettyGuessFailedUntil) {
    // Pretty-printed: the opener ends its line.
    let lineStart = open;
    while (lineStart > 0 && text.charCodeAt(lineStart - 1) !== NEWLINE) lineStart -= 1;
    let indent = lineStart;
    while (indent < open && isBlank(text.charCodeAt(indent))) indent += 1;
    const closer = text.charCodeAt(open) === OPEN_BRACE ? '}' : ']';
    const pattern = `\n${text.slice(lineStart, indent)}${closer}`;
    let found = seen.closers.get(pattern);
    if (found === undefined || (found >= 0 && found < lineEnd)) {
      found = text.indexOf(pattern, lineEnd);
      seen.closers.set(pattern, found);
    }
    if (found >= 0) close = found + pattern.length - 1;
  }
  if (close < 0) return null;
  try {
    return { close, value: JSON.parse(text.slice(open, close + 1)) };
  } catch {
    if (oneLine) seen.lineGuessFailed = true;
    else seen.prettyGuessFailedUntil = close;
    return null;
  }
}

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
  const seen = {
    lineEnd: -1,
    last: -1,
    lineGuessFailed: false,
    prettyGuessFailedUntil: -1,
    closers: new Map(),
  };
  let depth = 0;
  let start = -1;
  for (let i = 0; i < length; i += 1) {
    const code = text.charCodeAt(i);
    if (code === QUOTE) {
      const end = stringEnd(text, i);
      if (end < 0) break; // the text ends inside a string: nothing more
      i = end - 1;
    } else if (code === OPEN_BRACE || code === OPEN_BRACKET) {
      if (depth === 0) {
        const guessed = guessValue(text, i, seen);
        if (guessed !== null) {
          values.push(guessed.value);
          i = guessed.close;
          continue;
        }
        start = i;
      }
      depth += 1;
    } else if (isCloser(code) && depth > 0) {
      depth -= 1;
      if (depth === 0) {
        // Not JSON (a bracketed log tag, mismatched closers): dropped.
        if (mayOpenJson(text, start)) {
          try {
            values.push(JSON.parse(text.slice(start, i + 1)));
          } catch {
            // dropped
          }
        }
        start = -1;
      }
    }
  }
  return values;
}

/**
 * The first value of a daemon run's parsed output, or undefined when it
 * printed none. Every caller of a daemon run reads only the first value.
 */
export function firstValue(values) {
  return Array.isArray(values) && values.length > 0 ? values[0] : undefined;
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

