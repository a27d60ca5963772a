// Writes the page's tirvo.js: the program's glue as em++ linked it, with its WebAssembly, deflated
// in zlib framing (by zopfli), in base64 where web/build/unpack_wasm.js holds its placeholder.
//
// Usage: node pack_wasm.js GLUE_JS WASM DEFLATED_WASM OUTPUT

import fs from 'node:fs';
import zlib from 'node:zlib';

const [glue, wasm, deflated, output] = process.argv.slice(2);
if (!output) throw new Error('usage: node pack_wasm.js GLUE_JS WASM DEFLATED_WASM OUTPUT');

const PLACEHOLDER = '@TIRVO_WASM_DEFLATED@';
const script = fs.readFileSync(glue, 'utf8');
const parts = script.split(PLACEHOLDER);
if (parts.length !== 2) throw new Error(`${glue} must hold ${PLACEHOLDER} once`);
const packed = fs.readFileSync(deflated);
if (!zlib.inflateSync(packed).equals(fs.readFileSync(wasm)))
  throw new Error(`${deflated} does not unpack to ${wasm}`);
fs.writeFileSync(output, parts[0] + packed.toString('base64') + parts[1]);
