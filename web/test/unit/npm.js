// Loaded first (node --import) by the tests of the page's modules: a package that a module or a
// test imports by name (jsdom, uplot) is found where NODE_PATH says the page's npm packages are,
// as require() finds it; node's own module resolution does not read NODE_PATH.
import { register } from 'node:module';

register('./npm_hooks.js', import.meta.url);
