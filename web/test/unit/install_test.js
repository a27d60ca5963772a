// Installing: the manifest and the service worker, where the page is served; the note of a new
// release.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { offerInstalling } from '../../page/install.js';
import { NEW_RELEASE } from '../../page/texts.js';
import { makePage, nextTask } from './dom.js';

// The page at `url`, its navigator with a service worker container or not, its document at
// `readyState`: what offerInstalling() added and registered. The container registers
// `registration` (made for the page's window), or fails as with no network; `controller` is the
// worker that serves the page, none on the first visit.
async function offered(
  url,
  { worker = true, loaded = true, registration, controller = null } = {},
) {
  const window = makePage('<div id="actions"><button id="restart"></button></div>', {
    url,
    own: true,
  });
  const load = new Promise((done) => window.addEventListener('load', done));
  if (loaded) await load;
  const registered = [];
  const made = registration?.(window);
  if (worker) {
    const serviceWorker = {
      controller,
      register: async (script) => {
        registered.push(script);
        if (!made) throw new Error('no network'); // the page goes on with the worker it has
        return made;
      },
    };
    Object.defineProperty(window.navigator, 'serviceWorker', { value: serviceWorker });
  }
  offerInstalling(window);
  const registeredAtOnce = [...registered];
  await nextTask(window);
  const manifests = [...window.document.head.querySelectorAll('link[rel="manifest"]')];
  return {
    window,
    load,
    registered,
    registeredAtOnce,
    manifests: manifests.map((link) => link.getAttribute('href')),
    registration: made,
  };
}

test('served over http(s), the page has its manifest and registers its service worker', async () => {
  for (const url of ['http://127.0.0.1:8000/index.html', 'https://example.org/tirvo/']) {
    const { registered, manifests } = await offered(url);
    assert.deepEqual(manifests, ['manifest.webmanifest'], url);
    assert.deepEqual(registered, ['sw.js'], url);
  }
});

test('the worker is registered once the page has loaded', async () => {
  const loaded = await offered('https://example.org/');
  assert.deepEqual(loaded.registeredAtOnce, ['sw.js']);
  const loading = await offered('https://example.org/', { loaded: false });
  assert.deepEqual(loading.registeredAtOnce, []);
  await loading.load;
  await nextTask();
  assert.deepEqual(loading.registered, ['sw.js']);
});

test('from disk, or with no service worker, the page offers neither', async () => {
  for (const [url, worker] of [
    ['file:///home/rider/tirvo/index.html', true],
    ['http://127.0.0.1:8000/', false],
    ['xhttp://127.0.0.1:8000/', true],
  ]) {
    const { registered, manifests } = await offered(url, { worker });
    assert.deepEqual([registered, manifests], [[], []], url);
  }
});

// A service worker's registration as the page sees it: the worker that waits, the one installing.
const registrationOf = (waiting) => (window) =>
  Object.assign(new window.EventTarget(), { waiting: waiting ? new window.EventTarget() : null });

// The header's notes of a new release, as the rider sees and a screen reader reads them: where
// each is among the page's buttons, its role and its text.
const notes = (window) =>
  [...window.document.querySelectorAll('#release-note')].map((note) => [
    [...note.parentNode.children].indexOf(note),
    note.parentNode.id,
    note.getAttribute('role'),
    note.textContent,
  ]);
const NOTE = [0, 'actions', 'status', NEW_RELEASE];

test('a new release waiting when the page opens is told in the header, if the worker serves the page', async () => {
  const cases = [
    // [a worker waits, the page is served by the worker before it, the notes]
    [true, true, [NOTE]],
    // A reload that bypassed the worker: the page came from the network, the new release's.
    [true, false, []],
    [false, true, []],
  ];
  for (const [waiting, controlled, told] of cases) {
    const { window } = await offered('https://example.org/tirvo/', {
      registration: registrationOf(waiting),
      controller: controlled ? {} : null,
    });
    assert.deepEqual(notes(window), told, `${waiting} ${controlled}`);
    assert.deepEqual(window.errors, []);
  }
});

test('a new release installed while the page is open is told once it waits, once', async () => {
  const { window, registration } = await offered('https://example.org/tirvo/', {
    registration: registrationOf(false),
    controller: {},
  });
  // A release found and installed: its worker's state changes as it goes.
  const release = (installs) => {
    const worker = new window.EventTarget();
    registration.installing = worker;
    registration.dispatchEvent(new window.Event('updatefound'));
    registration.installing = null;
    if (installs) registration.waiting = worker;
    worker.dispatchEvent(new window.Event('statechange'));
  };
  assert.deepEqual(notes(window), []);
  // One whose install fails waits not.
  release(false);
  assert.deepEqual(notes(window), []);
  release(true);
  assert.deepEqual(notes(window), [NOTE]);
  // A later release replaces the one that waits: the note stays as it is.
  release(true);
  assert.deepEqual(notes(window), [NOTE]);
  assert.deepEqual(window.errors, []);
});
