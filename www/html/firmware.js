'use strict';
// Firmware update of the recorder, for an administrator.  "/1010" takes the
// uploaded image and answers only once the update tool is through: "OK"
// (the recorder then restarts) or the tool's result code.  Meanwhile
// "/1034" tells how far the tool is; after the restart "/1005" answers "OK"
// once the recorder is back.

const POLL_MS = 1000;
// A recorder that is not back after this long needs someone on site.
const RESTART_LIMIT_MS = 10 * 60 * 1000;

const STATES = {checking: 'Checking the image', writing: 'Writing', switching: 'Switching to the new firmware',
                done: 'Done', failed: 'Failed'};
const RUNNING = ['checking', 'writing', 'switching'];
// The update tool's result codes ("0": the recorder gave no result).
const RESULTS = {
  '0': 'The recorder did not answer in time.',
  '-1': 'The update failed.',
  '-2': 'The image is damaged or not signed for this recorder.',
  '-4': 'The recorder could not record the new partitions.',
  '-5': 'The boot loader could not be written.',
  '-8': 'The kernel could not be written, or the image has none.',
  '-9': 'The file system could not be written, or the image has none.',
  '-14': 'The image is not made for this recorder.',
};

function sleep(ms) {
  return new Promise(resolve => setTimeout(resolve, ms));
}

// progress: {state, part, percent, code} as the update tool writes it.
function showProgress(progress) {
  const percent = Number(progress.percent) || 0;
  field('progress').hidden = false;
  field('progress').setAttribute('data-state', progress.state);
  field('progress-bar').value = percent;
  const state = Object.hasOwn(STATES, progress.state) ? STATES[progress.state] : progress.state;
  field('progress-text').textContent = [state, progress.part, percent + ' %']
                                           .filter(Boolean).join(', ');
}

// Shows the running states until finished() holds.  What "/1034" holds
// before the new run begins is an earlier run's end (or "idle"), so "done"
// and "failed" are left to the answer of "/1010".  A missed poll only
// leaves the line as it was.
async function followProgress(finished) {
  while (!finished()) {
    await sleep(POLL_MS);
    try {
      const progress = await nvrJson('/1034');
      if (!finished() && RUNNING.includes(progress.state))
        showProgress(progress);
    } catch {
      // informative only: the upload's answer decides
    }
  }
}

// The recorder goes away, then answers "/1005" with "OK" again.  An "OK"
// before it went away is the recorder still shutting down.
async function waitForRestart() {
  const deadline = Date.now() + RESTART_LIMIT_MS;
  let wentAway = false;
  while (Date.now() < deadline) {
    await sleep(POLL_MS);
    let ready = false;
    try {
      ready = await nvr('/1005') === 'OK';
    } catch {
      // no web server while it restarts
    }
    if (ready && wentAway)
      return true;
    wentAway ||= !ready;
  }
  return false;
}

async function upgrade(event) {
  event.preventDefault();
  const file = field('image').files[0];
  if (!confirm(`Write ${file.name} to the recorder and restart it?`))
    return;
  const form = new FormData();
  form.append('file', file);
  field('upgrade').disabled = true;
  field('progress').hidden = true;  // an earlier run's end
  try {
    showStatus(`Sending ${file.name}; the recorder writes it then. This takes a few minutes.`);
    let answered = false;
    const following = followProgress(() => answered);
    let answer;
    try {
      answer = await nvr('/1010', {form});
    } finally {
      answered = true;
      await following;
    }
    const last = await nvrJson('/1034');
    if (last.state !== 'idle')
      showProgress(last);
    if (answer !== 'OK')
      throw new Error(Object.hasOwn(RESULTS, answer) ? RESULTS[answer] : describeFailure(answer));
    showStatus('The firmware is written; the recorder restarts.');
    if (!await waitForRestart())
      throw new Error('The recorder has not come back after 10 minutes.');
    showStatus('The recorder is back with the new firmware.', 'ok');
  } finally {
    field('upgrade').disabled = false;
  }
}

document.addEventListener('DOMContentLoaded', () => {
  buildNavigation();
  field('upgrade-form').addEventListener('submit', e => attempt(() => upgrade(e)));
});
