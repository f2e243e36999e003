'use strict';
// Shared by every page of the console: requests to nvrcgi, the session
// cookies, the navigation, and a few builders.  Texts that come from the
// recorder (names, addresses, log details) are attacker-controlled: they only
// ever reach the page as text nodes or form values, never as HTML.

const NVR_CGI = '/cgi-bin/nvrcgi';
const SESSION_COOKIES = ['sessionId', 'userName', 'userType', 'permission', 'language'];

// The pages of the navigation bar; "admin" pages are shown to account type 0 only.
const PAGES = [
  {href: 'home.html', title: 'Cameras'},
  {href: 'record.html', title: 'Recording'},
  {href: 'motion.html', title: 'Motion'},
  {href: 'status.html', title: 'Status'},
  {href: 'logs.html', title: 'Logs'},
  {href: 'users.html', title: 'Users', admin: true},
  {href: 'maintenance.html', title: 'Maintenance', admin: true},
  {href: 'firmware.html', title: 'Firmware', admin: true},
];

function cookie(name) {
  for (const part of document.cookie.split(';')) {
    const eq = part.indexOf('=');
    if (eq >= 0 && part.slice(0, eq).trim() === name)
      return decodeURIComponent(part.slice(eq + 1).trim());
  }
  return '';
}

function setSessionCookies(login) {
  const values = {sessionId: login.sessionId, userName: login.userName, userType: String(login.type)};
  for (const [name, value] of Object.entries(values))
    document.cookie = `${name}=${encodeURIComponent(value)}; path=/; SameSite=Strict`;
}

// The start-page check sets its cookies for the host's domain; both forms go.
function clearSessionCookies() {
  for (const name of SESSION_COOKIES) {
    document.cookie = `${name}=; path=/; max-age=0`;
    document.cookie = `${name}=; path=/; domain=${location.hostname}; max-age=0`;
  }
}

function isAdministrator() {
  return cookie('userType') === '0';
}

// One request.  Without a body it is a GET whose query is `query` (the
// endpoints that take a channel number); with `body`, a POST of JSON; with
// `form` (FormData), an upload.  Answers the response; throws on anything
// but 200.
async function nvrFetch(path, {body, query, form} = {}) {
  const url = NVR_CGI + path + (query === undefined ? '' : '?' + encodeURIComponent(String(query)));
  const init = {credentials: 'same-origin', cache: 'no-store'};
  if (body !== undefined) {
    init.method = 'POST';
    init.headers = {'Content-Type': 'application/json'};
    init.body = JSON.stringify(body);
  } else if (form !== undefined) {
    init.method = 'POST';
    init.body = form;
  }
  const response = await fetch(url, init);
  if (response.status === 401) {
    clearSessionCookies();
    location.href = 'index.html?session=ended';
    throw new Error('Your session has ended; please log in again.');
  }
  if (response.status === 403)
    throw new Error('This account may not do that.');
  if (!response.ok)
    throw new Error(`The recorder answered with HTTP status ${response.status}.`);
  return response;
}

// The same, answering the body text.
async function nvr(path, options) {
  const response = await nvrFetch(path, options);
  return (await response.text()).trim();
}

// The same for an endpoint that answers JSON.  The recorder's error answer
// ({status:"CGI ERROR"}) is not JSON; an empty answer means it refused the
// request's values.
async function nvrJson(path, options) {
  const text = await nvr(path, options);
  try {
    return JSON.parse(text);
  } catch {
    throw new Error(describeFailure(text));
  }
}

// The same for an endpoint that answers "OK".
async function nvrOk(path, options) {
  const text = await nvr(path, options);
  if (text !== 'OK')
    throw new Error(describeFailure(text));
}

function describeFailure(text) {
  if (text === '')
    return 'The recorder refused the values.';
  if (text.includes('CGI ERROR'))
    return 'The recorder did not answer in time.';
  return 'The recorder answered: ' + text.slice(0, 120);
}

// el('td', {className: 'x'}, 'text', child): attributes are set as DOM
// properties, strings become text nodes.
function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (key.startsWith('data-'))
      node.setAttribute(key, value);
    else
      node[key] = value;
  }
  for (const child of children)
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  return node;
}

function field(id) {
  return document.getElementById(id);
}

// Hands a file answer ("/1003", "/1013") to the browser as a download under
// the name its Content-Disposition gives.  false when the answer is no file.
async function download(response, fallbackName) {
  const disposition = response.headers.get('Content-Disposition');
  if (!disposition)
    return false;
  const name = /filename=\s*([^;\r\n]+)/.exec(disposition);
  const link = el('a', {href: URL.createObjectURL(await response.blob()), download: name ? name[1].trim() : fallbackName});
  document.body.append(link);
  link.click();
  link.remove();
  return true;
}

function showStatus(text, kind = 'info') {
  const status = document.getElementById('status');
  status.textContent = text;
  status.className = 'status ' + kind;
}

// Runs an action of the page and shows its failure instead of losing it.
async function attempt(action) {
  try {
    await action();
  } catch (error) {
    showStatus(error.message, 'error');
  }
}

async function logout() {
  try {
    await nvr('/1014');
  } catch {
    // Even when the recorder could not log it, the browser forgets the session.
  }
  clearSessionCookies();
  location.href = 'index.html';
}

function buildNavigation() {
  const nav = document.getElementById('nav');
  const here = location.pathname.split('/').pop();
  for (const page of PAGES) {
    if (page.admin && !isAdministrator())
      continue;
    nav.append(el('a', {href: page.href, className: page.href === here ? 'current' : ''}, page.title));
  }
  nav.append(el('span', {className: 'user'}, cookie('userName')));
  nav.append(el('button', {type: 'button', id: 'logout', onclick: logout}, 'Log out'));
}

// Fills a <select> with the channels of the recorder ("/2012": every
// channel with its name), counted from 1 as the recorder shows them.
async function fillChannelSelect(select) {
  const names = await nvrJson('/2012');
  select.replaceChildren(...names.IPC.map(c => el('option', {value: c.id}, `${c.id + 1}: ${c.name}`)));
  return names.IPC;
}

// The channel chosen in the page's channel <select id="channel">.
function channel() {
  return Number(field('channel').value);
}

// A week of hours that the mouse paints: 8 day slots (Sunday to Saturday,
// then holidays) of 24 hours, each holding an action type (0 = nothing).
// The recorder keeps spans "HH:MM"-"HH:MM"; the grid works in whole hours,
// and an hour touched by a span takes its action.
const DAY_NAMES = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Holiday'];

class ScheduleGrid {
  constructor(table) {
    this.table = table;
    this.hours = Array.from({length: DAY_NAMES.length}, () => new Array(24).fill(0));
    this.paint = 1;
    this.painting = false;
    document.addEventListener('mouseup', () => { this.painting = false; });
    this.render();
  }

  render() {
    const head = el('tr', {}, el('th'), ...Array.from({length: 24}, (_, h) => el('th', {}, h)));
    const rows = this.hours.map((day, d) => el('tr', {}, el('th', {}, DAY_NAMES[d]), ...day.map((action, h) => {
      const cell = el('td', {'data-day': d, 'data-hour': h});
      this.show(cell, action);
      cell.addEventListener('mousedown', e => { e.preventDefault(); this.painting = true; this.set(cell, d, h); });
      cell.addEventListener('mouseenter', () => { if (this.painting) this.set(cell, d, h); });
      return cell;
    })));
    this.table.replaceChildren(el('thead', {}, head), el('tbody', {}, ...rows));
  }

  show(cell, action) {
    cell.className = 'action' + action;
    cell.setAttribute('data-action', action);
  }

  set(cell, d, h) {
    this.hours[d][h] = this.paint;
    this.show(cell, this.paint);
  }

  // days: per day slot, spans {startTime, endTime, actionType}; a day with a
  // whole-day action fills the day.
  load(days) {
    this.hours.forEach((day, d) => {
      day.fill(0);
      const slot = days[d] || {};
      if (slot.wholedayEnable)
        day.fill(slot.wholedayActionType);
      for (const span of slot.spans || []) {
        const start = minutes(span.startTime), end = minutes(span.endTime);
        if (start === null || end === null || span.actionType === 0)
          continue;
        for (let h = Math.floor(start / 60); h < 24 && h * 60 < end; h++)
          day[h] = span.actionType;
      }
    });
    this.render();
  }

  // Per day slot, the runs of one action as [start, end, action] (the form
  // the endpoints take), at most `limit` a day.
  spans(limit) {
    return this.hours.map((day, d) => {
      const runs = [];
      for (let h = 0; h < 24;) {
        let end = h + 1;
        while (end < 24 && day[end] === day[h])
          end++;
        if (day[h] !== 0)
          runs.push([hhmm(h), hhmm(end), day[h]]);
        h = end;
      }
      if (runs.length > limit)
        throw new Error(`${DAY_NAMES[d]} has ${runs.length} separate periods; at most ${limit} fit.`);
      return runs;
    });
  }
}

function minutes(text) {
  const m = /^(\d{1,2}):(\d{2})/.exec(text || '');
  return m ? Number(m[1]) * 60 + Number(m[2]) : null;
}

function hhmm(hour) {
  return String(hour).padStart(2, '0') + ':00';
}

// The action types the grids paint with: 0 clears.
function buildPalette(container, grid, actions) {
  for (const [value, label] of actions) {
    const input = el('input', {type: 'radio', name: 'paint', value, checked: value === grid.paint,
                               onchange: () => { grid.paint = value; }});
    container.append(el('label', {className: 'swatch action' + value}, input, label));
  }
}
