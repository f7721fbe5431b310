// "Update now" as the Updates view runs it: the install through the shared
// update check with its stages and byte progress, the progress region and
// the actions owned by the install while it runs, and after a failure the
// member's sentence in the toast and the updater's own text kept for the
// details line until a fresh check. Pure: the install, the clock and the
// drawing are passed in.

import { createDownloadProgressTracker } from '../../updates/download-progress.js';
import { describeUpdateFailure } from '../../updates/update-failure.js';
import { errorText, isNonEmptyText } from '../../base/plain-values.js';

/**
 * Operations: `installUpdate(onStage, onProgress)`, `toast(text, tone)`,
 * `render()` (the view drawn from the update state); drawing:
 * `drawStarted()` (the actions give way to the progress), `drawStage(key)`,
 * `drawDownload(progress)` (a download-progress state),
 * `drawInstalled()`, `drawFailed()` (the progress region closes); `now()`
 * for the download rate.
 */
export function createUpdateNow({
  installUpdate,
  toast,
  render,
  drawStarted,
  drawStage,
  drawDownload,
  drawInstalled,
  drawFailed,
  now = () => Date.now(),
}) {
  let installing = false;
  let failure = ''; // the updater's own text of the last failed run in this mount

  async function run() {
    installing = true;
    failure = '';
    drawStarted();
    const tracker = createDownloadProgressTracker({ now });
    drawStage('downloading');
    try {
      await installUpdate(drawStage, (event) => drawDownload(tracker.onEvent(event)));
      drawInstalled();
    } catch (error) {
      installing = false;
      drawFailed();
      const described = describeUpdateFailure(errorText(error));
      failure = described.details;
      toast(`Update failed: ${described.sentence}`, 'err');
      render();
    }
  }

  return {
    run,
    /** True while a run owns the progress region and the actions. */
    installing: () => installing,
    /** The details line for an update state: its own error details, else the last failed run's; a fresh check clears that. */
    details(state) {
      if (state.kind === 'checking') failure = '';
      return state.kind === 'error' && isNonEmptyText(state.details) ? state.details : failure;
    },
  };
}
