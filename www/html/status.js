'use strict';
// The recorder's live state: camera streams ("/8002"), alarms ("/8003"),
// storage totals ("/8008") and network interfaces ("/8000" with the traffic
// of "/8001").  Values the daemon does not report come as "--".

function fillTable(id, headers, rows) {
  field(id).replaceChildren(
    el('thead', {}, el('tr', {}, ...headers.map(h => el('th', {}, h)))),
    el('tbody', {}, ...rows.map(cells => el('tr', {}, ...cells.map(c => el('td', {}, c))))));
}

function stream(s) {
  if (typeof s.res !== 'object')
    return '--';
  return `${s.res.width}x${s.res.height}, ${s.framerate} fps, ${s.bitrate} kbit/s, ${s.connection} connected`;
}

function yesNo(value) {
  return value === '--' ? '--' : value ? 'yes' : 'no';
}

async function cameras() {
  const states = await nvrJson('/8002');
  fillTable('camera-states', ['Channel', 'Name', 'Address', 'Recording', 'Alarm', 'Main stream', 'Sub stream'],
            states.IPC.map(c => [c.id + 1, c.name, c.ipAddr, yesNo(c.recordOn), yesNo(c.alarmOn), stream(c.main), stream(c.sub)]));
}

async function alarms() {
  const a = await nvrJson('/8003');
  const rows = a.cameras.map(c => [`Channel ${c.id + 1}`, c.name, yesNo(c.motionOn), yesNo(c.videolossOn)]);
  rows.push(...a.alarmIn.map(i => [`Input ${i.id + 1}`, i.name, yesNo(i.state), '']));
  rows.push(...a.alarmOut.map(o => [`Output ${o.id + 1}`, o.name, yesNo(o.state), '']));
  fillTable('alarm-states', ['Source', 'Name', 'Active or motion', 'Video lost'], rows);
}

async function storage() {
  const s = await nvrJson('/8008');
  fillTable('storage', ['Total', 'Free', 'Used'], [[s.total, s.free, s.used]]);
}

async function network() {
  const [interfaces, traffic] = await Promise.all([nvrJson('/8000'), nvrJson('/8001')]);
  const speed = Object.fromEntries(traffic.netif.map(t => [t.ifname, t]));
  fillTable('network', ['Interface', 'Address', 'Netmask', 'Gateway', 'MAC', 'Receive kbit/s', 'Send kbit/s'],
            interfaces.netif.map(n => [n.ifname, n.ipAddr, n.netmask, n.gateway, n.MAC,
                                       speed[n.ifname] ? speed[n.ifname].RxSpeed : '', speed[n.ifname] ? speed[n.ifname].TxSpeed : '']));
}

function refresh() {
  for (const part of [cameras, alarms, storage, network])
    attempt(part);
}

document.addEventListener('DOMContentLoaded', () => {
  buildNavigation();
  field('refresh').addEventListener('click', refresh);
  refresh();
});
