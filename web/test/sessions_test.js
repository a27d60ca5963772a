// Sessions: the built page loaded from disk (file://) and from a static server on 127.0.0.1, every
// transcript's input typed a line at a time when the program waits, the console checked at every
// wait and at the end against what a console shows: the expected output with each typed line
// echoed where it was typed. And the policy of the page's meta tag. Usage: see feature.js.

import assert from 'node:assert/strict';

import { ORIGINS, pageTest, runTranscript, transcripts } from './feature.js';

// The page's policy is at least this strict.
const POLICY = {
  'default-src': ["'self'"],
  'script-src': ["'self'", "'wasm-unsafe-eval'"],
  'style-src': ["'self'", "'unsafe-inline'"],
  'connect-src': ["'self'", 'data:'],
};

for (const [origin, url] of ORIGINS) {
  pageTest(`${origin}: the policy in the page's meta tag`, url, async (page) => {
    const policy = await page.evaluate(
      () => document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
    );
    const directives = Object.fromEntries(
      policy
        .split(';')
        .map((d) => d.trim().split(/\s+/))
        .map(([name, ...values]) => [name, values]),
    );
    for (const [name, allowed] of Object.entries(POLICY)) {
      assert.ok(directives[name], `no ${name}`);
      for (const value of directives[name]) assert.ok(allowed.includes(value), `${name} ${value}`);
    }
  });

  for (const name of transcripts) {
    pageTest(`${origin}: transcript ${name}`, url, (page) => runTranscript(page, name));
  }
}
