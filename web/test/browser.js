// What the page's browser scripts share: Debian's Chromium, started headless the one way this
// machine's closed network allows, and the list of named checks that a test runs and counts.
'use strict';

const fs = require('node:fs');

const SKIPPED = 77;
const CHROMIUM = process.env.TIRVO_CHROMIUM || '/usr/bin/chromium';

// Ends a test that cannot run: skipped (77) on a developer's machine, a failure in CI (CI set).
function unavailable(what, remedy) {
  if (process.env.CI) {
    console.error(`${what}: the browser test cannot run, and in CI it must`);
    process.exit(1);
  }
  console.log(`SKIPPED: ${what} (${remedy})`);
  process.exit(SKIPPED);
}

// puppeteer-core, or the test is unavailable; likewise Chromium.
function requirePuppeteer(remedy) {
  if (!fs.existsSync(CHROMIUM)) unavailable(`no chromium at ${CHROMIUM}`, remedy);
  try {
    return require('puppeteer-core');
  } catch (error) {
    unavailable(`puppeteer-core is not installed (${error.message.split('\n')[0]})`, remedy);
  }
}

// Chromium with a profile of its own and nothing that reaches for the network by itself.
function launch(puppeteer, profile) {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// Named checks: each one passes or fails on its own, and the summary is the exit status.
function checks() {
  let failures = 0;
  let passes = 0;
  return {
    async check(what, body) {
      try {
        await body();
        passes += 1;
        console.log(`ok: ${what}`);
      } catch (error) {
        failures += 1;
        console.log(`FAILED: ${what}\n${error.stack || error}`);
      }
    },
    // Prints the counts; the status for process.exit.
    summary() {
      console.log(`${passes} passed, ${failures} failed`);
      return failures === 0 ? 0 : 1;
    },
  };
}

module.exports = { SKIPPED, unavailable, requirePuppeteer, launch, checks };
