// What went wrong with an update, in the member's words. The updater's own
// texts (the manifest fetch, the download, the signature check, the disk)
// are technical; each kind of failure they distinguish gets one sentence a
// member can act on, and the technical text stays beside it for the details
// line and the diagnostics report. Pure.

/**
 * The kinds of failure, first match wins: the order keeps a specific cause
 * ("stalled", "larger than") ahead of the general prefix it shares
 * ("update download failed: ...").
 */
const FAILURE_KINDS = Object.freeze([
  {
    kind: 'signature',
    test: /\bsignature\b|public key/i,
    sentence: 'The update didn’t pass its safety check, so it wasn’t installed. Your current version keeps running.',
  },
  {
    kind: 'insecure',
    test: /not an https|not https/i,
    sentence: 'The update server gave an address that isn’t secure, so nothing was downloaded. Try again later.',
  },
  {
    kind: 'too-large',
    test: /larger than/i,
    sentence: 'The update was much larger than expected, so it wasn’t downloaded. Try again later.',
  },
  {
    kind: 'stalled',
    test: /stalled|cut short/i,
    sentence: 'The download stopped part way. Check your connection and try again.',
  },
  {
    kind: 'disk',
    test: /could not be written|cannot make a private folder|cannot read the downloaded update|no space left/i,
    sentence: 'The update couldn’t be saved on this PC. Make sure the disk has free space and try again.',
  },
  {
    kind: 'connection',
    test: /manifest request failed|manifest read failed|update download failed:|no connection to the update server|no complete answer from the update server|timed out|could not resolve|couldn't connect|failed to connect/i,
    sentence: 'Couldn’t reach the update server. Check your connection and try again.',
  },
  {
    kind: 'server',
    test: /manifest fetch failed|update download failed \(|manifest (?:is|has|missing|parse)|update manifest/i,
    sentence: 'The update server’s answer couldn’t be used. Try again in a little while.',
  },
]);

const OTHER = Object.freeze({
  kind: 'other',
  sentence: 'Something went wrong with the update. Try again in a little while.',
});

/**
 * `{ kind, sentence, details }` for an updater's error text: `sentence` is
 * the member's, `details` the technical text as it came (trimmed).
 */
export function describeUpdateFailure(text) {
  const details = String(text ?? '').trim();
  const match = FAILURE_KINDS.find(({ test }) => test.test(details)) ?? OTHER;
  return { kind: match.kind, sentence: match.sentence, details };
}
