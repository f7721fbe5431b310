// Reading the two data files and merging a patch into config.json. Pure:
// the bridge reads and writes the files through the host.
//
// One reading of a data file, the same as the host's boot-hide watcher
// keeps: an optional UTF-8 byte-order mark (the daemon may write one), then
// one JSON object with nothing but JSON white space (space, tab, CR, LF)
// around it. A blank file is no file. Anything else reads as nothing.

import { UNREADABLE_CONFIG } from './bridge-texts.js';
import { isObject } from '../base/plain-values.js';
import { freshText, rewrite, valueEnd, valueStart } from './json-splice.js';

export const CONFIG_PATCH_NOT_OBJECT = 'config patch must be an object';

const BYTE_ORDER_MARK = '\ufeff';
const FILE_PLACE = Object.freeze({ multiline: true, indent: '', unit: '  ', newline: '\n' });

// The text without its byte-order mark, and the mark.
function splitMark(text) {
  return text.startsWith(BYTE_ORDER_MARK)
    ? { mark: BYTE_ORDER_MARK, body: text.slice(1) }
    : { mark: '', body: text };
}

// Whether a text holds nothing but JSON white space, tested without the
// copy trim() makes of the whole file (the poll reads both files every 5 s).
function blank(text) {
  return !/[^ \t\r\n]/.test(text);
}

function parseObject(body) {
  try {
    const value = JSON.parse(body);
    return isObject(value) ? value : null;
  } catch {
    return null;
  }
}

/** A data file's text as an object; null when absent, empty or not a JSON object. */
export function parseDataFile(text) {
  if (typeof text !== 'string') return null;
  const { body } = splitMark(text);
  return blank(body) ? null : parseObject(body);
}

/**
 * The configuration a merge patch is built on: an absent or empty file is
 * an empty object; text that is not a JSON object (one the daemon is halfway
 * through writing, or a damaged file the member can still repair) throws
 * UNREADABLE_CONFIG, because a patch built or written over it would drop the
 * pairing, the endpoint and every other profile.
 */
export function configBaseForUpdate(text) {
  const current = parseDataFile(text);
  if (current !== null) return current;
  if (typeof text === 'string' && !blank(splitMark(text).body)) throw UNREADABLE_CONFIG;
  return {};
}

/**
 * The text of config.json after a shallow merge of `patch` into the file's
 * text `text` (which configBaseForUpdate accepted): each top-level key of
 * the patch replaces that key's whole value, a key whose value is undefined
 * is removed, and null is written as null. Every byte the patch does not
 * change stays as the file has it (the mark, the layout, members the page
 * does not own, values inside a patched map that the patch carries over
 * unchanged); new members take the indentation of their neighbours. An
 * empty file becomes two-space JSON with one trailing newline.
 */
export function mergedConfigText(text, patch) {
  const { mark, body } = splitMark(typeof text === 'string' ? text : '');
  if (blank(body)) return `${mark}${freshText({ ...patch }, FILE_PLACE)}\n`;
  const start = valueStart(body);
  const end = valueEnd(body, start);
  const merged = { ...JSON.parse(body), ...patch };
  return mark + body.slice(0, start) + rewrite(body, start, end, merged, FILE_PLACE) + body.slice(end);
}
