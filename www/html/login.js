'use strict';
// The login page: "/1000" with the MD5 digest of the password; the answer's
// account type and session identifier are kept as cookies.

const LOGIN_REFUSED = -1;
const LOGIN_BARRED = -2;

async function login(event) {
  event.preventDefault();
  const userName = field('user').value;
  const md5 = md5Hex(field('password').value);
  field('password').value = '';
  const answer = await nvrJson('/1000', {body: {userName, md5}});
  if (answer.type === LOGIN_REFUSED) {
    showStatus('Wrong user name or password (after repeated failures the name is locked for a while).', 'error');
    return;
  }
  if (answer.type === LOGIN_BARRED) {
    showStatus('This account may not log in through the web pages.', 'error');
    return;
  }
  setSessionCookies(answer);
  location.href = 'home.html';
}

document.addEventListener('DOMContentLoaded', () => {
  field('login-form').addEventListener('submit', e => attempt(() => login(e)));
  if (new URLSearchParams(location.search).has('session')) {
    showStatus('Please log in to go on.', 'error');
    return;
  }
  // The start-page check lets a visitor in by handing this page the
  // cookies of a session of the user "temp".
  if (cookie('userName') === 'temp' && cookie('sessionId'))
    location.href = 'home.html';
});
