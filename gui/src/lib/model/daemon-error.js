// What a daemon's error means, in the member's words. The daemon records
// its last error as a short technical text ("guild server unreachable");
// each kind of error it reports gets one sentence a member can act on, and
// the text itself stays beside it for the details line and the diagnostics
// report. Pure.

/** The sentence for an error that carries no text, or one of no known kind. */
export const UNTOLD_ERROR = 'The companion hit an error.';

/** The kinds of error, first match wins. */
const ERROR_KINDS = Object.freeze([
  {
    kind: 'unreachable',
    test: /unreachable|timed? ?out|connection (?:refused|reset)|could not resolve|couldn'?t connect|failed to connect|network|offline|dns/i,
    sentence: 'Can’t reach the guild server right now. The companion keeps trying; check your internet connection.',
  },
  {
    kind: 'unlinked',
    test: /not paired|unpaired|\b401\b|\b403\b|revoked|token|unauthori[sz]ed|forbidden/i,
    sentence: 'The guild no longer accepts this companion’s link. Link it again to go on syncing.',
  },
  {
    kind: 'no-data',
    test: /^no_db$/,
    sentence: 'The add-on hasn’t saved any game data here yet. Log into WoW with the add-on enabled.',
  },
  {
    kind: 'game-files',
    test: /saved ?variables|permission denied|access (?:is )?denied|no such file|not found/i,
    sentence: 'The companion can’t read the add-on’s game data. Check the game folder in Settings.',
  },
]);

const OTHER = Object.freeze({ kind: 'other', sentence: UNTOLD_ERROR });

/**
 * `{ kind, sentence, details }` for a daemon's error text: `sentence` is the
 * member's, `details` the text as it came (trimmed; null for an error that
 * carried no text of its own).
 */
export function describeDaemonError(text) {
  const raw = typeof text === 'string' ? text.trim() : '';
  const details = raw !== '' && raw !== UNTOLD_ERROR ? raw : null;
  if (details === null) return { kind: OTHER.kind, sentence: OTHER.sentence, details };
  const match = ERROR_KINDS.find(({ test }) => test.test(details)) ?? OTHER;
  return { kind: match.kind, sentence: match.sentence, details };
}
