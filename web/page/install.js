import { NEW_RELEASE } from './texts.js';

// Makes the page installable and lets it start with no network, where it is served over http(s):
// the manifest, and the service worker (sw.js) that keeps every file of the page. A page opened
// from disk has neither: a browser refuses a manifest read from disk, and a service worker there.
export function offerInstalling(window) {
  const { document, location, navigator } = window;
  if (!/^https?:$/.test(location.protocol) || !('serviceWorker' in navigator)) return;
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.append(manifest);
  // Once the page has loaded (the page offers it once the program waits at its first
  // question): the worker's first install takes the page's files from the browser's cache, and
  // reads those the page has not (the icons, the manifest, the chart), which must not delay the
  // first question.
  const register = () =>
    navigator.serviceWorker.register('sw.js').then(
      (registration) => tellNewRelease(window, registration),
      () => {
        // With no network the worker cannot be checked for a new release; the one installed
        // serves.
      },
    );
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register);
}

// A new release's worker, installed while this page (of the release before) is open, waits until
// it is reloaded, or until every page of the release before is closed (sw.js): a note in the
// header says so, once it is ready.
function tellNewRelease(window, registration) {
  const { document, navigator } = window;
  let note = null;
  const ready = () => {
    if (note || !registration.waiting || !navigator.serviceWorker.controller) return;
    note = document.createElement('span');
    note.id = 'release-note';
    note.setAttribute('role', 'status');
    note.textContent = NEW_RELEASE;
    document.getElementById('actions').prepend(note);
  };
  registration.addEventListener('updatefound', () => {
    registration.installing?.addEventListener('statechange', ready);
  });
  ready();
}
