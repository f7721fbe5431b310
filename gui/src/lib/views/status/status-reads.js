// Which read of status.json and config.json the Status view draws, and when:
// each poll's read at once, the view context's latest read when the view
// opens and after a flow, never an older read over a newer one, nothing
// while the window is hidden (the read is kept and drawn when it shows
// again), and nothing once the view is gone. Pure: the read, the window's
// visibility and the drawing are passed in.

/**
 * Operations: `latestRead()` (a promise of { status, config }),
 * `pageHidden()`, `draw()` (draws `latest()`).
 */
export function createStatusReads({ latestRead, pageHidden, draw }) {
  let alive = true;
  let latest = { status: null, config: null };
  let refreshSeq = 0;
  let drawnSeq = 0;
  let drawOwed = false;

  function drawRead(seq, status, config) {
    // An older read that finishes after a newer one has been drawn is stale.
    if (!alive || seq < drawnSeq) return;
    drawnSeq = seq;
    latest = { status, config };
    if (pageHidden()) {
      drawOwed = true;
      return;
    }
    draw();
  }

  return {
    /** The read drawn last (nulls before the first). */
    latest: () => latest,

    /** When the view opens and after a flow: the poll's last read, or a fresh one where a flow changed the files. */
    async refresh() {
      if (!alive) return;
      refreshSeq += 1;
      const seq = refreshSeq;
      const { status, config } = await latestRead();
      drawRead(seq, status, config);
    },

    /** Each poll hands over what it has just read. */
    onPoll(status, config) {
      refreshSeq += 1;
      drawRead(refreshSeq, status ?? null, config ?? null);
    },

    /** The update state changed: drawn again once a first read has arrived. */
    onUpdate() {
      if (!alive || drawnSeq === 0) return;
      if (pageHidden()) drawOwed = true;
      else draw();
    },

    /** The window shows again: a read kept while it was hidden is drawn now. */
    onShown() {
      if (!alive || !drawOwed) return;
      drawOwed = false;
      draw();
    },

    /** The view is gone: nothing more is drawn. */
    stop() {
      alive = false;
    },
  };
}
