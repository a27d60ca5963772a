// Mutation testing of the page's modules with Stryker: every module but the two entry points
// (page.js and chart.js, which only wire the others), each mutant run against the tests under
// node (test/unit/, all in one process, which stops at the first test that fails), but the
// imports' test, which starts a node of its own: page_language_test.js reads that module with no
// page too. Run from web/ with `npm run mutate`, once the page's npm packages are installed in
// build-web/npm (tools/build_web.sh); doc/page.md gives the score.
const TESTS =
  'node --import ./test/unit/npm.js --test-reporter=./test/unit/bail.js test/unit/all.js';

export default {
  mutate: ['page/*.js', '!page/page.js', '!page/chart.js'],
  testRunner: 'command',
  commandRunner: { command: `${TESTS} imports_test.js` },
  coverageAnalysis: 'off',
  concurrency: 4,
  timeoutMS: 30000,
  reporters: ['clear-text', 'progress'],
  clearTextReporter: { allowColor: false, logTests: false },
  tempDirName: '.stryker-tmp',
  cleanTempDir: true,
  thresholds: { high: 90, low: 85, break: 85 },
};
