// The built page served from 127.0.0.1 as a static host serves it: each file compressed as the
// browser accepts it (brotli or gzip), with an ETag and the caching a host gives files whose
// names do not change from one release to the next (index.html and sw.js asked again each time,
// the rest kept for an hour, then asked again). The browser tests and the page's tools use it.

import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

export const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};
// Already compressed: sent as they are.
const COMPRESSED = new Set(['.png']);
// Asked of the server at every load: the page, which names the release, and the service worker,
// which a browser checks for a new release.
const ALWAYS_ASKED = new Set(['index.html', 'sw.js']);

// The body in the coding the request accepts best, of those a host offers.
function encoded(request, body, extension) {
  if (COMPRESSED.has(extension)) return { body, coding: null };
  const accepted = String(request.headers['accept-encoding'] || '');
  if (/\bbr\b/.test(accepted)) return { body: zlib.brotliCompressSync(body), coding: 'br' };
  if (/\bgzip\b/.test(accepted)) return { body: zlib.gzipSync(body, { level: 9 }), coding: 'gzip' };
  return { body, coding: null };
}

// Serves the page's folder `root` at `folder`, and `pages`, other paths of the same origin, each
// with its HTML; `headers` go with every file, over the host's own. Gives the server, its origin
// and the page's URL, `served` (the page's files asked for, by name, in order, refused ones
// included), `sent` (those of them sent whole, not as not modified), `refusing` (while true, every request is dropped, as when the network is gone),
// `replaced` (contents served in place of the files so named, as a new release's),
// `hold(name)` (the next requests for that file wait until the returned function is called) and
// close().
export async function serve(root, { folder = '/', pages = {}, headers: extra = {} } = {}) {
  const held = new Map(); // file name -> the promise its requests wait for
  const site = {
    served: [],
    sent: [],
    refusing: false,
    replaced: {},
    hold(name) {
      let release;
      held.set(
        name,
        new Promise((resolve) => {
          release = resolve;
        }),
      );
      return () => {
        held.delete(name);
        release();
      };
    },
  };
  const server = http.createServer(async (request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const send = (status, headers, body, extension) => {
      const { body: sent, coding } = encoded(request, body, extension);
      response.writeHead(status, {
        ...headers,
        ...(coding ? { 'Content-Encoding': coding } : {}),
        Vary: 'Accept-Encoding',
      });
      response.end(request.method === 'HEAD' ? undefined : sent);
    };
    const refuse = () => {
      if (site.refusing) request.socket.destroy();
      return site.refusing;
    };
    if (pathname in pages) {
      if (refuse()) return;
      send(200, { 'Content-Type': TYPES['.html'], 'Cache-Control': 'no-cache' }, pages[pathname]);
      return;
    }
    const name = pathname.startsWith(folder) ? pathname.slice(folder.length) || 'index.html' : null;
    const file = name && path.join(root, path.normalize(name));
    if (name) site.served.push(name);
    if (refuse()) return;
    if (!file || !file.startsWith(root + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('Not found');
      return;
    }
    if (held.has(name)) await held.get(name);
    const body =
      name in site.replaced ? Buffer.from(site.replaced[name], 'latin1') : fs.readFileSync(file);
    const extension = path.extname(file);
    const etag = '"' + crypto.createHash('sha1').update(body).digest('base64url') + '"';
    const headers = {
      'Content-Type': TYPES[extension] || 'application/octet-stream',
      'Cache-Control': ALWAYS_ASKED.has(path.basename(name)) ? 'no-cache' : 'max-age=3600',
      ETag: etag,
      'Last-Modified': fs.statSync(file).mtime.toUTCString(),
      ...extra,
    };
    if (request.headers['if-none-match'] === etag) {
      response.writeHead(304, headers).end();
      return;
    }
    site.sent.push(name);
    send(200, headers, body, extension);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return Object.assign(site, {
    server,
    origin,
    url: origin + folder,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections?.();
        server.close(resolve);
      }),
  });
}
