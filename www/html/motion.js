'use strict';
// Motion detection of a channel: its settings and armed schedule ("/6010"),
// saved with "/6114" (sensitivity, camera-side detection, triggers, interval)
// and "/6117" (the switch and the armed schedule), which keep every setting
// that the page does not show.

const ACTION_SET_SPANS_PER_DAY = 12;

let grid;
let channels = [];

// "triChannels": one character per channel, "1" for a channel recorded on motion.
function triggerText() {
  const boxes = [...document.querySelectorAll('#m-channels input')];
  return boxes.map(box => (box.checked ? '1' : '0')).join('');
}

async function load() {
  const asked = channel();
  const m = await nvrJson('/6010', {body: {chnid: asked}});
  if (asked !== channel())
    return;
  field('m-enable').value = m.enable;
  field('m-sensitivity').value = m.sensitivity;
  field('m-interval').value = m.interval;
  field('m-camera').checked = m.enableKX === 1;
  field('m-alarms').value = m.triAlarms;
  for (const box of document.querySelectorAll('#m-channels input'))
    box.checked = m.triChannels[Number(box.value)] === '1';
  grid.load(m.effective.map(spans => ({spans})));
}

async function save(event) {
  event.preventDefault();
  const chnid = channel();
  const triChannels = triggerText();
  const triAlarms = Number(field('m-alarms').value), interval = Number(field('m-interval').value);
  const effective = grid.spans(ACTION_SET_SPANS_PER_DAY);
  await nvrOk('/6114', {body: {camId: chnid, sensitivity: Number(field('m-sensitivity').value), triChannels, triAlarms,
                               interval, enableKX: field('m-camera').checked ? 1 : 0}});
  await nvrOk('/6117', {body: {chnid, enable: Number(field('m-enable').value), effective}});
  showStatus(`Motion detection of channel ${chnid + 1} saved.`, 'ok');
}

async function start() {
  channels = await fillChannelSelect(field('channel'));
  field('m-channels').replaceChildren(...channels.map(c =>
    el('label', {}, el('input', {type: 'checkbox', value: c.id}), c.id + 1)));
  await load();
}

document.addEventListener('DOMContentLoaded', () => {
  buildNavigation();
  grid = new ScheduleGrid(field('schedule'));
  buildPalette(field('palette'), grid, [[0, 'Off'], [1, 'Armed']]);
  field('channel').addEventListener('change', () => attempt(load));
  field('motion-form').addEventListener('submit', e => attempt(() => save(e)));
  attempt(start);
});
