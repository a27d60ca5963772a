// Installing: the manifest and the service worker, where the page is served.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { offerInstalling } from '../../page/install.js';
import { makePage, nextTask } from './dom.js';

// The page at `url`, its navigator with a service worker container or not, its document at
// `readyState`: what offerInstalling() added and registered.
async function offered(url, { worker = true, loaded = true } = {}) {
  const window = makePage('', { url, own: true });
  const load = new Promise((done) => window.addEventListener('load', done));
  if (loaded) await load;
  const registered = [];
  if (worker) {
    const serviceWorker = {
      register: async (script) => {
        registered.push(script);
        throw new Error('no network'); // the page goes on with the worker it has
      },
    };
    Object.defineProperty(window.navigator, 'serviceWorker', { value: serviceWorker });
  }
  offerInstalling(window);
  const registeredAtOnce = [...registered];
  await nextTask(window);
  const manifests = [...window.document.head.querySelectorAll('link[rel="manifest"]')];
  return {
    load,
    registered,
    registeredAtOnce,
    manifests: manifests.map((link) => link.getAttribute('href')),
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
