'use strict';
// The accounts ("/6070" to "/6073"), for an administrator.  Passwords go as
// their MD5 digest; the list never carries them back.

const ACCOUNT_TYPES = ['Administrator', 'Operator', 'Viewer', 'No web login'];
// New accounts may see and play back every channel; narrower rights are
// the user pages' of the device.
const ALL_CHANNELS = '1'.repeat(64);

let editing = null;  // the user being changed, null while adding

function userRow(user) {
  return el('tr', {'data-user': user.id}, el('td', {}, user.name), el('td', {}, ACCOUNT_TYPES[user.type] || user.type),
            el('td', {}, el('button', {type: 'button', className: 'edit', onclick: () => startEdit(user)}, 'Change'),
               el('button', {type: 'button', className: 'delete', onclick: () => attempt(() => remove(user))}, 'Delete')));
}

async function load() {
  const users = await nvrJson('/6070');
  field('users').tBodies[0].replaceChildren(...users.map(userRow));
  field('manage').hidden = false;
}

function startEdit(user) {
  editing = user;
  field('form-title').textContent = `Change ${user.name}`;
  field('u-name').value = user.name;
  field('u-password').value = '';
  field('u-password').placeholder = 'unchanged when empty';
  field('u-type').value = user.type;
  field('u-save').textContent = 'Save';
  field('u-cancel').hidden = false;
}

function endEdit() {
  editing = null;
  field('user-form').reset();
  field('form-title').textContent = 'Add a user';
  field('u-password').placeholder = '';
  field('u-save').textContent = 'Add';
  field('u-cancel').hidden = true;
}

async function save(event) {
  event.preventDefault();
  const name = field('u-name').value, type = Number(field('u-type').value);
  const typed = field('u-password').value;
  const password = typed === '' ? '' : md5Hex(typed);
  let answer;
  if (editing === null) {
    if (password === '')
      throw new Error('A new user needs a password.');
    answer = await nvr('/6071', {body: {name, password, type, enable: 1, permission: -1, remotePermission: -1,
                                        localliveview: ALL_CHANNELS, localplayback: ALL_CHANNELS,
                                        remoteliveview: ALL_CHANNELS, remoteplayback: ALL_CHANNELS}});
  } else {
    answer = await nvr('/6072', {body: {editType: 1, id: editing.id, name, password, type}});
  }
  if (answer === 'SAMEUSER')
    throw new Error(`A user named ${name} exists already.`);
  if (answer === 'FAILED_FULL')
    throw new Error('The recorder holds no more users.');
  if (answer !== 'OK' && !answer.startsWith('id='))
    throw new Error(describeFailure(answer));
  showStatus(`${name} saved.`, 'ok');
  endEdit();
  await load();
}

async function remove(user) {
  if (!confirm(`Delete the user ${user.name}?`))
    return;
  await nvrOk('/6073', {body: {id: user.id, type: user.type, permission: user.permission,
                               remotePermission: user.remotePermission}});
  showStatus(`${user.name} deleted.`, 'ok');
  await load();
}

document.addEventListener('DOMContentLoaded', () => {
  buildNavigation();
  // A new account is a viewer unless chosen otherwise.
  field('u-type').replaceChildren(...ACCOUNT_TYPES.map((name, type) =>
    el('option', {value: type, defaultSelected: type === 2, selected: type === 2}, name)));
  field('user-form').addEventListener('submit', e => attempt(() => save(e)));
  field('u-cancel').addEventListener('click', endEdit);
  // The recorder decides: an account that may not manage users gets 403.
  attempt(load);
});
