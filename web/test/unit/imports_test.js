// Every module of the page imports in node, with no page: none touches one as it is read. Run in
// a node of its own, which no other test has given a page's globals.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { test } from 'node:test';

import { CHART_GLOBAL } from '../../page/chart_loading.js';

const folder = new URL('../../page/', import.meta.url);

const importAll = `
const before = new Set(Object.keys(globalThis));
for (const name of process.argv.slice(1)) await import(new URL(name, ${JSON.stringify(folder.href)}));
const { PAGE_LANGUAGE, restore } = await import(new URL('page_language.js', ${JSON.stringify(folder.href)}));
restore();
// Stryker's mutants keep their state in a global of their own.
const added = Object.keys(globalThis).filter((name) => !before.has(name) && name !== '__stryker__');
console.log(JSON.stringify({ added, types: added.map((name) => typeof globalThis[name]), PAGE_LANGUAGE }));
`;

test("every module of the page imports with no page, the chart's defining its one name", () => {
  const modules = fs.readdirSync(folder).filter((name) => name.endsWith('.js'));
  assert.ok(modules.includes('page.js') && modules.includes('page_language.js'));
  const hooks = new URL('npm.js', import.meta.url);
  const args = ['--import', hooks.href, '--input-type=module', '-e', importAll, ...modules];
  const seen = JSON.parse(execFileSync(process.execPath, args, { encoding: 'utf8' }));
  assert.deepEqual(seen, { added: [CHART_GLOBAL], types: ['function'] });
});
