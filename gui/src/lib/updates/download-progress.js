// Turns the updater's raw download events (Started, Progress, Finished)
// into what the Updates view shows: percent, megabytes and a smoothed rate.
// No timers: the rate comes only from the spacing of the events, so nothing
// is left running after a finish or a failure. Pure; the clock is injected.

const BYTES_PER_MB = 1048576;

function isPositiveNumber(value) {
  return typeof value === 'number' && Number.isFinite(value) && value > 0;
}

/** Megabytes with one decimal ("26.0 MB"); a non-finite or negative count is "0.0 MB". */
export function formatMB(bytes) {
  const safe = typeof bytes === 'number' && Number.isFinite(bytes) && bytes >= 0 ? bytes : 0;
  return `${(safe / BYTES_PER_MB).toFixed(1)} MB`;
}

/** Whole percent, rounded down and clamped to 0..100; null without a total above 0. */
export function percentOf(loaded, total) {
  if (!isPositiveNumber(total)) return null;
  const received = typeof loaded === 'number' && Number.isFinite(loaded) && loaded >= 0 ? loaded : 0;
  return Math.min(100, Math.max(0, Math.floor((received / total) * 100)));
}

/**
 * "4.3 MB/s"; empty when the rate is not a finite number above 0. A rate
 * that would round to "0.0 MB/s" reads "< 0.1 MB/s": a slow download is
 * moving, not stalled.
 */
export function formatRate(bytesPerSecond) {
  if (!isPositiveNumber(bytesPerSecond)) return '';
  const text = (bytesPerSecond / BYTES_PER_MB).toFixed(1);
  return text === '0.0' ? '< 0.1 MB/s' : `${text} MB/s`;
}

/**
 * An exponentially smoothed rate; `alpha` is the weight of the newest
 * sample. The first sample only starts the clock; the second seeds the rate
 * fully instead of blending with a false 0.
 */
export function createRateSmoother({ alpha = 0.35, now = () => Date.now() } = {}) {
  let lastAt = null;
  let smoothed = 0;
  return {
    sample(bytesDelta) {
      const at = now();
      if (lastAt !== null && isPositiveNumber(bytesDelta)) {
        const seconds = (at - lastAt) / 1000;
        if (seconds > 0) {
          const instant = bytesDelta / seconds;
          smoothed = smoothed === 0 ? instant : alpha * instant + (1 - alpha) * smoothed;
        }
      }
      lastAt = at;
      return smoothed;
    },
    rate: () => smoothed,
  };
}

/**
 * Follows one download. `onEvent(event)` and `state()` answer the progress
 * state: { indeterminate, pct, loadedText, totalText, rateText, done }.
 */
export function createDownloadProgressTracker({ now = () => Date.now() } = {}) {
  let total = null;
  let received = 0;
  let done = false;
  let smoother = createRateSmoother({ now });

  function state() {
    const indeterminate = total === null;
    return {
      indeterminate,
      pct: indeterminate ? null : percentOf(received, total),
      loadedText: formatMB(received),
      totalText: indeterminate ? null : formatMB(total),
      rateText: formatRate(smoother.rate()),
      done,
    };
  }

  function onEvent(event) {
    const kind = event && typeof event === 'object' ? event.event : undefined;
    const data = event && typeof event.data === 'object' && event.data !== null ? event.data : {};
    if (kind === 'Started') {
      total = isPositiveNumber(data.contentLength) ? data.contentLength : null;
      received = 0;
      smoother = createRateSmoother({ now });
    } else if (kind === 'Progress') {
      if (isPositiveNumber(data.chunkLength)) {
        received += data.chunkLength;
        smoother.sample(data.chunkLength);
      }
    } else if (kind === 'Finished') {
      done = true;
      if (total !== null) received = total;
    }
    return state();
  }

  return { onEvent, state };
}
