'use strict';
// A channel's weekly record schedule ("/6040", saved with "/6041" for the
// channel and the channels of the copy set) and its record calendar
// ("/2013", one month).

const RECORD_SPANS_PER_DAY = 48;
const MONTH_NAMES = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September',
                     'October', 'November', 'December'];

let grid;
let channels = [];
let shownMonth = new Date();

async function loadSchedule() {
  const asked = channel();
  const [stored, modes] = await Promise.all([nvrJson('/6040', {query: asked}), nvrJson('/6042')]);
  if (asked !== channel())
    return;  // another channel was chosen meanwhile; its answer draws the grid
  grid.load(stored.schedule.map(day => ({...day, spans: day.plans})));
  // Tells whose schedule the grid shows (the tests wait for it).
  field('schedule').dataset.channel = asked;
  const record = modes.records.find(r => r.id === channel());
  field('mode').value = record ? record.mode : 0;
  for (const box of document.querySelectorAll('#copy input'))
    box.checked = false;
}

async function saveSchedule() {
  const copies = [...document.querySelectorAll('#copy input:checked')].map(box => Number(box.value));
  const chnid = [channel(), ...copies.filter(c => c !== channel())];
  const schedule = grid.spans(RECORD_SPANS_PER_DAY).map(plans => ({wholedayEnable: 0, wholedayActionType: 0, plans}));
  await nvrOk('/6041', {body: {cnt: chnid.length, chnid, recordplanmode: Number(field('mode').value), schedule}});
  showStatus(`Schedule saved for channel${chnid.length > 1 ? 's' : ''} ${chnid.map(c => c + 1).join(', ')}.`, 'ok');
}

// The month view: weeks from Sunday, a day marked when the recorder holds
// recordings of it.
async function loadCalendar() {
  const year = shownMonth.getFullYear(), month = shownMonth.getMonth() + 1;
  field('month').textContent = `${MONTH_NAMES[month - 1]} ${year}`;
  const time = `${year}-${String(month).padStart(2, '0')}-01 00:00:00`;
  const asked = channel();
  const flags = await nvrJson('/2013', {body: {time, chnid: asked, streamType: Number(field('stream').value)}});
  if (asked !== channel())
    return;
  const days = new Date(year, month, 0).getDate();
  const head = el('tr', {}, ...DAY_NAMES.slice(0, 7).map(n => el('th', {}, n.slice(0, 3))));
  const rows = [];
  let row = el('tr');
  for (let blank = new Date(year, month - 1, 1).getDay(); blank > 0; blank--)
    row.append(el('td'));
  for (let d = 1; d <= days; d++) {
    row.append(el('td', {className: flags[d - 1] ? 'recorded' : '', 'data-day': d}, d));
    if (row.children.length === 7) {
      rows.push(row);
      row = el('tr');
    }
  }
  if (row.children.length)
    rows.push(row);
  field('calendar').replaceChildren(el('thead', {}, head), el('tbody', {}, ...rows));
}

function moveMonth(step) {
  shownMonth = new Date(shownMonth.getFullYear(), shownMonth.getMonth() + step, 1);
  attempt(loadCalendar);
}

async function start() {
  channels = await fillChannelSelect(field('channel'));
  field('copy').replaceChildren(...channels.map(c =>
    el('label', {}, el('input', {type: 'checkbox', value: c.id}), c.id + 1)));
  await Promise.all([loadSchedule(), loadCalendar()]);
}

document.addEventListener('DOMContentLoaded', () => {
  buildNavigation();
  grid = new ScheduleGrid(field('schedule'));
  buildPalette(field('palette'), grid, [[0, 'None'], [1, 'Continuous'], [2, 'Event']]);
  field('channel').addEventListener('change', () => attempt(() => Promise.all([loadSchedule(), loadCalendar()])));
  field('save').addEventListener('click', () => attempt(saveSchedule));
  field('prev-month').addEventListener('click', () => moveMonth(-1));
  field('next-month').addEventListener('click', () => moveMonth(1));
  field('stream').addEventListener('change', () => attempt(loadCalendar));
  attempt(start);
});
