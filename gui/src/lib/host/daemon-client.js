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

/**
 * Walks daemon output for JSON values, handing each to `take(value)` until
 * it answers false. The daemon prints some values on one line and some
 * pretty-printed, with log text in between, so the text is walked character
 * by character with a nesting depth rather than split into lines. A double
 * quote opens a string at any depth (also inside log text), and a backslash
 * in a string takes the next character as it is; braces and brackets count
 * alike; a closer at depth 0 is ignored; a chunk that does not parse, or a
 * value still open at the end, yields nothing.
 */
function walkJsonValues(text, take) {
  let depth = 0;
  let start = -1;
  let inString = false;
  let escaped = false;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (inString) {
      if (escaped) escaped = false;
      else if (code === BACKSLASH) escaped = true;
      else if (code === QUOTE) inString = false;
    } else if (code === QUOTE) {
      inString = true;
    } else if (code === OPEN_BRACE || code === OPEN_BRACKET) {
      if (depth === 0) start = i;
      depth += 1;
    } else if ((code === CLOSE_BRACE || code === CLOSE_BRACKET) && depth > 0) {
      depth -= 1;
      if (depth > 0) continue;
      let value;
      try {
        value = JSON.parse(text.slice(start, i + 1));
      } catch {
        continue; // not JSON (a bracketed log tag, mismatched closers): dropped
      }
      if (!take(value)) return;
    }
  }
}

/** Every JSON value found in daemon output, in order (see walkJsonValues). */
export function parseJsonObjects(stdout) {
  const values = [];
  walkJsonValues(typeof stdout === 'string' ? stdout : '', (value) => values.push(value) > 0);
  return values;
}

/**
 * The first JSON value in daemon output, or undefined when there is none:
 * the walk stops there. Every caller of a daemon run reads only the first.
 */
export function firstJsonValue(stdout) {
  let first;
  walkJsonValues(typeof stdout === 'string' ? stdout : '', (value) => {
    first = value;
    return false;
  });
  return first;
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

