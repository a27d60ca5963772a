// ESLint's recommended rules over the page's JavaScript: what ships (page/), its build steps
// (build/), its tests (test/) and its benchmarks (bench/). Run with the npm packages of the page's
// build, which NODE_PATH names (.ci/run, or `npm run lint` in web/).

import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const js = require('@eslint/js');

const readonly = (names) => Object.fromEntries(names.map((name) => [name, 'readonly']));

// What the page's scripts and the tests' functions that run in a page use of a browser's globals.
const browser = readonly([
  'CustomEvent',
  'ClipboardEvent',
  'DataTransfer',
  'DOMPoint',
  'MutationObserver',
  'Navigator',
  'Node',
  'NodeFilter',
  'PerformanceObserver',
  'ResizeObserver',
  'SVGTextContentElement',
  'caches',
  'clearTimeout',
  'console',
  'devicePixelRatio',
  'document',
  'getComputedStyle',
  'innerHeight',
  'innerWidth',
  'navigator',
  'outerHeight',
  'outerWidth',
  'performance',
  'requestAnimationFrame',
  'setTimeout',
  'window',
]);
// The page's own, as the tests' functions that run in it find them: the hook (hook.js), axe-core
// once a test has added it, and what paint_timing.js records.
const pageHooks = readonly(['axe', 'timing', 'tirvo']);
// Node's globals are those of the node that runs ESLint, which runs these files too.
const node = readonly(Object.getOwnPropertyNames(globalThis));

export default [
  { ignores: ['.stryker-tmp/'] },
  js.configs.recommended,
  { files: ['page/**/*.js'], languageOptions: { globals: browser } },
  {
    files: ['build/**/*.js', 'eslint.config.js', 'stryker.config.js'],
    languageOptions: { globals: node },
  },
  {
    files: ['test/**/*.js', 'bench/**/*.js'],
    languageOptions: { globals: { ...node, ...browser, ...pageHooks } },
  },
];
