'use strict';
// The cameras: "/2001" lists every channel with the state the core daemon
// reports; a channel without an address has no camera.  Add ("/2004"),
// change ("/2003"), delete ("/2005") and the connection test ("/2014").

const PROTOCOLS = ['ONVIF', 'RTSP', 'Private'];
const TEST_ANSWERS = {
  OK: 'The camera answers.',
  NETWORKERROR: 'The camera cannot be reached.',
  USERERROR: 'The camera refused the user name or password.',
  BANDWIDTHERROR: 'The recorder has no bandwidth left for this camera.',
};

let cameras = [];
let editing = null;  // the channel being changed, null while adding

function stateCell(camera) {
  if (!camera.ipAddr)
    return el('td', {}, '');
  return camera.state === 1 ? el('td', {className: 'state-connected'}, 'Connected')
                            : el('td', {className: 'state-off'}, 'Not connected');
}

function cameraRow(camera) {
  const inUse = camera.ipAddr !== '';
  const actions = el('td');
  if (inUse) {
    actions.append(el('button', {type: 'button', className: 'edit', onclick: () => attempt(() => openForm(camera))}, 'Change'),
                   el('button', {type: 'button', className: 'delete', onclick: () => attempt(() => remove(camera))}, 'Delete'));
  } else {
    actions.append(el('button', {type: 'button', className: 'add', onclick: () => attempt(() => openForm(camera))}, 'Add'));
  }
  return el('tr', {'data-channel': camera.id},
            el('td', {}, camera.id + 1), el('td', {className: 'name'}, camera.name),
            el('td', {}, camera.ipAddr), el('td', {}, inUse ? camera.managePort : ''),
            el('td', {}, inUse ? PROTOCOLS[camera.camProtocol] || camera.camProtocol : ''),
            stateCell(camera), el('td', {}, camera.model), el('td', {}, camera.fwVersion), actions);
}

async function load() {
  const list = await nvrJson('/2001');
  cameras = list.IPC;
  document.querySelector('#cameras tbody').replaceChildren(...cameras.map(cameraRow));
  field('f-id').replaceChildren(...cameras.map(c => el('option', {value: c.id}, c.id + 1)));
}

function showRtspFields() {
  field('rtsp-fields').hidden = field('f-protocol').value !== '1';
}

// Fills the form from the channel's stored settings ("/2000"); the stored
// camera password is never sent back, so its field starts empty.
async function openForm(camera) {
  const inUse = camera.ipAddr !== '';
  editing = inUse ? camera.id : null;
  const stored = inUse ? await nvrJson('/2000', {query: camera.id}) : null;
  field('form-title').textContent = inUse ? `Change the camera of channel ${camera.id + 1}` : 'Add a camera';
  field('f-id').value = camera.id;
  field('f-id').disabled = inUse;
  field('f-name').value = camera.name;
  field('f-ip').value = stored ? stored.ipAddr : '';
  field('f-port').value = stored ? stored.managePort : 80;
  field('f-protocol').value = stored ? stored.model : 0;
  field('f-transport').value = stored ? stored.transmitProtocol : 0;
  field('f-user').value = stored ? stored.userName : '';
  field('f-password').value = '';
  field('f-sync').checked = stored ? stored.syncTime === 1 : false;
  field('f-main-url').value = stored ? stored.mainRtspUrl : '';
  field('f-sub-url').value = stored ? stored.subRtspUrl : '';
  showRtspFields();
  field('camera-form').hidden = false;
  field('f-name').focus();
}

function formBody() {
  return {
    id: Number(field('f-id').value), name: field('f-name').value, enable: 1, ipAddr: field('f-ip').value.trim(),
    managePort: Number(field('f-port').value), camProtocol: Number(field('f-protocol').value),
    transmitProtocol: Number(field('f-transport').value), userName: field('f-user').value,
    password: field('f-password').value, syncTime: field('f-sync').checked ? 1 : 0,
    mainrtspurl: field('f-main-url').value, subrtspurl: field('f-sub-url').value,
  };
}

async function save(event) {
  event.preventDefault();
  const body = formBody();
  if (editing === null) {
    await nvrOk('/2004', {body});
  } else {
    // A change sets the recorded stream too: it stays as the record
    // settings show it.  Type 0 takes the login; an empty password keeps
    // the stored one.
    const settings = await nvrJson('/6044', {query: editing});
    await nvrOk('/2003', {body: {...body, type: 0, recordStream: settings.recordStreamType}});
  }
  field('camera-form').hidden = true;
  showStatus(`Channel ${body.id + 1} saved.`, 'ok');
  await load();
}

async function test() {
  const body = formBody();
  showStatus('Testing the connection...');
  const answer = await nvr('/2014', {body});
  showStatus(TEST_ANSWERS[answer] || describeFailure(answer), answer === 'OK' ? 'ok' : 'error');
}

async function remove(camera) {
  if (!confirm(`Delete the camera of channel ${camera.id + 1}?`))
    return;
  await nvrOk('/2005', {query: camera.id});
  showStatus(`Channel ${camera.id + 1} deleted.`, 'ok');
  await load();
}

document.addEventListener('DOMContentLoaded', () => {
  buildNavigation();
  field('refresh').addEventListener('click', () => attempt(load));
  field('camera-form').addEventListener('submit', e => attempt(() => save(e)));
  field('test').addEventListener('click', () => attempt(test));
  field('cancel').addEventListener('click', () => { field('camera-form').hidden = true; });
  field('f-protocol').addEventListener('change', showRtspFields);
  attempt(load);
});
