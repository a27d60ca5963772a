// Every test file of the page's modules, in one process: what ctest's test `unit` and the
// mutation run (stryker.config.js) run. Each file also runs alone:
//   NODE_PATH=build-web/npm/node_modules node --import ./web/test/unit/npm.js web/test/unit/link_test.js
import fs from 'node:fs';

const here = new URL('.', import.meta.url);
for (const name of fs
  .readdirSync(here)
  .filter((file) => file.endsWith('_test.js'))
  .sort()) {
  await import(new URL(name, here));
}
