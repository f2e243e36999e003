'use strict';
// The recorder's log: the kinds of entries ("/1015"), a paged search
// ("/1002", 100 entries a page) and the CSV export ("/1003").

const LANGUAGE = 'en-US';
const PAGE_SIZE = 100;
const ALL_SUB_TYPES = 10;

let page = 1;
let pages = 1;

// "2026-12-01T08:00" or "...:05" from the time field, with seconds, joined
// by `separator` (the search takes a space, the export a "T").
function fieldTime(id, separator) {
  const [date, time] = field(id).value.split('T');
  return date + separator + (time.length === 5 ? time + ':00' : time);
}

function query(separator) {
  return {language: LANGUAGE, mainType: Number(field('main-type').value), subTypeArr: [ALL_SUB_TYPES],
          startTime: fieldTime('start', separator), endTime: fieldTime('end', separator), curPageNum: page};
}

async function search() {
  const text = await nvr('/1002', {body: query(' ')});
  if (text === 'ERROR')
    throw new Error('The recorder could not search its log.');
  let answer;
  try {
    answer = JSON.parse(text);
  } catch {
    throw new Error(describeFailure(text));
  }
  pages = Math.max(1, Math.ceil(answer.count / PAGE_SIZE));
  field('summary').textContent = `${answer.count} entries; page ${page} of ${pages}.`;
  field('log').replaceChildren(
    el('thead', {}, el('tr', {}, ...['Time', 'Kind', 'Event', 'Setting', 'Channel', 'User', 'Address', 'Detail'].map(h => el('th', {}, h)))),
    el('tbody', {}, ...answer.log.map(e => el('tr', {}, ...[e.ptc, e.mainType, e.subType, e.parameter, e.chanNo || '',
                                                            e.user, e.ip, e.detail].map(v => el('td', {}, v))))));
  field('prev-page').disabled = page <= 1;
  field('next-page').disabled = page >= pages;
}

// The export answers a file: it is handed to the browser as a download.
async function exportCsv() {
  const response = await nvrFetch('/1003', {body: query('T')});
  if (!await download(response, 'log.csv'))
    throw new Error(describeFailure((await response.text()).trim()));
  showStatus('The export is downloading.', 'ok');
}

async function start() {
  const catalogue = await nvrJson('/1015', {query: LANGUAGE});
  field('main-type').replaceChildren(...catalogue.mainType.map(t => el('option', {value: t.key}, t.name || t.key)));
  const now = new Date(), day = 24 * 60 * 60 * 1000;
  const local = d => new Date(d.getTime() - d.getTimezoneOffset() * 60000).toISOString().slice(0, 19);
  field('start').value = local(new Date(now.getTime() - 7 * day));
  field('end').value = local(new Date(now.getTime() + 60000));
  await search();
}

document.addEventListener('DOMContentLoaded', () => {
  buildNavigation();
  field('search-form').addEventListener('submit', e => { e.preventDefault(); page = 1; attempt(search); });
  field('export').addEventListener('click', () => attempt(exportCsv));
  field('prev-page').addEventListener('click', () => { page--; attempt(search); });
  field('next-page').addEventListener('click', () => { page++; attempt(search); });
  attempt(start);
});
