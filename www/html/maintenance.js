'use strict';
// Configuration backup for an administrator: "/1007" makes the backup,
// "/1013" downloads it (once), "/1008" restores an uploaded one.

async function exportSettings() {
  const answer = await nvr('/1007');
  if (!answer.startsWith('OK'))
    throw new Error(describeFailure(answer));
  if (!await download(await nvrFetch('/1013'), 'backup.bin'))
    throw new Error('The recorder has no backup to download.');
  showStatus('The backup is downloading.', 'ok');
}

async function importSettings(event) {
  event.preventDefault();
  const file = field('backup').files[0];
  if (!confirm(`Replace the recorder's settings with those of ${file.name}?`))
    return;
  const form = new FormData();
  form.append('file', file);
  const response = await nvrFetch('/1008', {form});
  const answer = (await response.text()).trim();
  if (answer !== 'OK')
    throw new Error(answer.includes('CGI ERROR') ? 'The recorder refused the file: it is not a backup of this recorder.'
                                                 : describeFailure(answer));
  showStatus('The settings were restored.', 'ok');
}

document.addEventListener('DOMContentLoaded', () => {
  buildNavigation();
  field('export').addEventListener('click', () => attempt(exportSettings));
  field('import-form').addEventListener('submit', e => attempt(() => importSettings(e)));
});
