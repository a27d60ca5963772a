// Every test file of the page's modules, in one process: what ctest's test `unit` and the
// mutation run (stryker.config.js) run; the files named as arguments are left out. Each file
// also runs alone:
//   NODE_PATH=build-web/npm/node_modules node --import ./web/test/unit/npm.js web/test/unit/link_test.js
import fs from 'node:fs';

const here = new URL('.', import.meta.url);
const leftOut = process.argv.slice(2);
const files = fs.readdirSync(here).filter((file) => file.endsWith('_test.js'));
for (const name of files.filter((file) => !leftOut.includes(file)).sort()) {
  await import(new URL(name, here));
}
